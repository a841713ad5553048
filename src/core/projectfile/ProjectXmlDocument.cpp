/*
 * Reads a project file from disk, parses it with tinyxml2 and checks that its root is a project's
 * before handing the root element back. readProjectDocument runs the steps in a fixed order: a
 * size-capped read, the parse, the root lookup and the root check. The first step that fails
 * returns a refused result, which carries a LoadStatus and a message naming the path. The returned
 * root points into the caller's document, so that document must outlive the result.
 */
#include "projectfile/ProjectXmlDocument.h"

#include "os/FileSystem.h"

#include <cstring>
#include <tinyxml2.h>

namespace korvan {
namespace {

// A project of the largest size the gateway takes is a few megabytes; anything far larger
// is not a project file and is refused before it is parsed.
constexpr std::size_t maxProjectFileBytes = 64 * 1024 * 1024;

constexpr const char* projectRootName = "TREVLINK";

// The tinyxml2 error ID picks the wording. An empty document and nesting that is too deep get
// their own reasons. Every other parse error is reported as not well-formed, with the line number
// tinyxml2 recorded.
std::string parseFailureMessage(const std::string& path, const tinyxml2::XMLDocument& document) {
    std::string reason;
    switch (document.ErrorID()) {
    case tinyxml2::XML_ERROR_EMPTY_DOCUMENT:
        reason = "it is empty";
        break;
    case tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED:
        reason = "its elements are nested too deeply (line " + std::to_string(document.ErrorLineNum()) + ")";
        break;
    default:
        reason = "it is not well-formed XML (line " + std::to_string(document.ErrorLineNum()) + ")";
        break;
    }
    return "Cannot open \"" + path + "\": " + reason + ".";
}

ProjectDocumentRead refused(LoadStatus status, std::string message) {
    ProjectDocumentRead read;
    read.status = status;
    read.message = std::move(message);
    return read;
}

} // namespace

// The root counts as a project's when either its Value attribute or its tag equals
// projectRootName. A missing attribute skips straight to the tag comparison, so strcmp is never
// given a null pointer.
bool isProjectRoot(const tinyxml2::XMLElement& root) {
    const char* value = root.Attribute("Value");
    return (value != nullptr && std::strcmp(value, projectRootName) == 0) ||
           std::strcmp(root.Name(), projectRootName) == 0;
}

ProjectDocumentRead readProjectDocument(const std::string& path, tinyxml2::XMLDocument& document) {
    const os::FileContents contents = os::readWholeFile(path, maxProjectFileBytes);
    if (!contents.error.empty())
        return refused(LoadStatus::Unreadable, "Cannot open \"" + path + "\": " + contents.error + ".");
    // Parse is given the byte count, so the read buffer need not end in a terminating zero.
    document.Parse(contents.bytes.data(), contents.bytes.size());
    if (document.Error())
        return refused(LoadStatus::NotParsed, parseFailureMessage(path, document));
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return refused(LoadStatus::NotParsed, "Cannot open \"" + path + "\": it holds no XML element.");
    if (!isProjectRoot(*root))
        return refused(LoadStatus::NotParsed,
                       "Cannot open \"" + path + "\": it holds no Korvan project (its root element is <" +
                           std::string(root->Name()) + ">, a project's is <" + projectRootName + ">).");
    ProjectDocumentRead read;
    read.root = root;
    read.status = LoadStatus::Loaded;
    return read;
}

} // namespace korvan
