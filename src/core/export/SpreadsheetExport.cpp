#include "export/SpreadsheetExport.h"

#include "base/Prompt.h"
#include "export/WorkbookContent.h"
#include "export/WorkbookWriter.h"
#include "os/FileProbe.h"
#include "os/FileSystem.h"

namespace korvan {

std::optional<std::string> exportSpreadsheet(const CProductTarn& product, Prompt& prompt) {
    const auto chosen = prompt.chooseSaveFile({"Config File(*.xlsx)", "xlsx", ""});
    if (!chosen || !exportSpreadsheetTo(product, *chosen, prompt))
        return std::nullopt;
    return chosen;
}

bool exportSpreadsheetTo(const CProductTarn& product, const std::string& path, Prompt& prompt) {
    // A path that names no file, or one too long or looping to reach, is said as such: the
    // usual answer blames the spreadsheet application, which has nothing to do with it.
    if (const os::PathState at = os::examinePath(path); at.kind != os::PathKind::File &&
                                                        at.kind != os::PathKind::Missing &&
                                                        at.kind != os::PathKind::Unreachable) {
        prompt.message("Document export failed, reason: \"" + path + "\": " + os::pathProblem(at));
        return false;
    }
    const std::string refused = os::probeWritable(path);
    const std::string part = refused.empty() ? os::createFileBeside(path) : std::string();
    if (part.empty()) {
        prompt.message("Document export failed, reason: the file has been opened");
        return false;
    }
    std::vector<SheetContent> sheets = buildWorkbookContent(product);
    sheets.push_back(buildRegisterMapSheet(product));
    std::string failure = writeWorkbook(sheets, part);
    if (!failure.empty())
        os::removeFile(part);
    else
        failure = os::moveFileOver(part, path);
    if (!failure.empty()) {
        prompt.message("Document export failed, reason: " + failure);
        return false;
    }
    return true;
}

} // namespace korvan
