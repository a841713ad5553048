/*
 * Builds the Packed ASCII window as two captioned text panes, with the base class's arrow column
 * between them, and turns each arrow into a call on the core's pack or unpack function. Each
 * direction reads one pane whole and overwrites the other only when the core returns a result.
 */
#include "tools/CDlgPacketASCIITranslate.h"

#include "tools/PackedAsciiConverter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// Wraps the edit in a group box titled with the group and adds the box to the row with stretch 1,
// so the two panes split the spare width evenly; the edit is returned for the caller to keep.
QPlainTextEdit* groupedText(const QString& group, const QString& name, QWidget* parent, QBoxLayout* into) {
    auto* box = new QGroupBox(group, parent);
    box->setAccessibleName(group);
    auto* text = new QPlainTextEdit(box);
    text->setAccessibleName(name);
    text->setObjectName(name);
    text->setTabChangesFocus(true);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(text);
    into->addWidget(box, 1);
    return text;
}

} // namespace

CDlgPacketASCIITranslate::CDlgPacketASCIITranslate(Prompt& prompt, QWidget* parent)
    : TwoWayConverter(QStringLiteral("Packed ASCII Translate"), prompt, parent) {
    auto* layout = new QHBoxLayout(this);
    ascii_ = groupedText(QStringLiteral("Uncompressed data"), QStringLiteral("ASCII"), this, layout);
    layout->addLayout(arrowColumn(true));
    hex_ = groupedText(QStringLiteral("Compressed data"), QStringLiteral("Hex"), this, layout);
    resize(560, 220);
}

// An empty result leaves the hex pane untouched, so a rejected text keeps the last good bytes on
// screen.
void CDlgPacketASCIITranslate::convertForward() {
    if (const auto hex = packTextToHex(ascii_->toPlainText().toStdString(), prompt()))
        hex_->setPlainText(QString::fromStdString(*hex));
}

void CDlgPacketASCIITranslate::convertBack() {
    if (const auto text = unpackHexToText(hex_->toPlainText().toStdString(), prompt()))
        ascii_->setPlainText(QString::fromStdString(*text));
}

} // namespace korvan::gui
