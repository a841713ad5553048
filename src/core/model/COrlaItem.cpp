/*
 * Implements an item's setup, choice selection and restore, plus free helpers that read or write
 * an item through a pointer that may be null.
 */
#include "model/COrlaItem.h"

#include "base/Decimal.h"

#include <algorithm>

namespace korvan {

// The saved value, kind and flag get the same defaults, so a later restoreSaved returns to them.
void COrlaItem::setup(std::string_view name, std::string_view help, std::string_view value,
                      std::uint32_t kind, int enabled) {
    name_ = name;
    help_ = help;
    value_ = value;
    kind_ = kind;
    enabled_ = enabled;
    savedValue_ = value_;
    savedKind_ = kind;
    savedEnabled_ = enabled;
}

bool COrlaItem::selectChoice(int index) {
    if (index < 0 || index >= static_cast<int>(choices_.size()))
        return false;
    value_ = choices_[static_cast<std::size_t>(index)];
    return true;
}

// The comparison is exact, so typed text or a different letter case gives -1.
int COrlaItem::choiceIndex() const {
    const auto it = std::find(choices_.begin(), choices_.end(), value_);
    return it == choices_.end() ? -1 : static_cast<int>(it - choices_.begin());
}

void COrlaItem::restoreSaved() {
    value_ = savedValue_;
    kind_ = savedKind_;
    enabled_ = savedEnabled_;
}

int choiceIndexOf(const COrlaItem* item) {
    return item ? item->choiceIndex() : -1;
}

int intValueOf(const COrlaItem* item) {
    return item ? decimalValue(item->value()) : -1;
}

bool selectChoiceOf(COrlaItem* item, int index) {
    return item != nullptr && item->selectChoice(index);
}

// The number is stored as decimal text, for example 42 becomes "42".
bool setIntValueOf(COrlaItem* item, int value) {
    if (item == nullptr)
        return false;
    item->setValue(decimalText(value));
    return true;
}

} // namespace korvan
