/*
 * Checks whether the gateway's live register map is the project's by reading the gateway's
 * configuration and comparing it with the project. readGatewayMap does the read with a prompt that
 * shows nothing and always closes the link. compareGatewayMap then settles Same or Differs and
 * keeps the gateway's product only when it differs. checkGatewayMap runs the two in order, and
 * warning turns the result into the one line shown to the engineer.
 */
#include "session/LiveMapCheck.h"

#include "app/GatewayVerify.h"
#include "base/Decimal.h"
#include "base/Prompt.h"
#include "link/GatewayLink.h"

namespace korvan {
namespace {

// The read's own messages would stop a live view with boxes: the warning says it all.
class SilentPrompt : public Prompt {
public:
    // Messages are dropped, so a failing read shows no box; its outcome reaches the engineer only
    // through warning().
    void message(std::string_view) override {}
    // Every question the read asks is answered Cancel, so it never waits for a person.
    Answer ask(QuestionId, std::string_view, Buttons) override { return Answer::Cancel; }
    // No file is ever chosen, so the read saves nothing.
    std::optional<std::string> chooseSaveFile(const FileRequest&) override { return std::nullopt; }
};

} // namespace

// Same gives the empty string, which callers can take as "no warning". The other results name how
// the values are decoded.
std::string GatewayMapCheck::warning() const {
    switch (result) {
    case Result::Same:
        return {};
    case Result::Differs: {
        const std::size_t count = differences.size();
        // The count is the number of compared differences, with "difference" for exactly one: 3
        // gives "…: 3 differences — …".
        return "The gateway holds another configuration: " + decimalText(static_cast<std::int64_t>(count)) +
               (count == 1 ? " difference" : " differences") + " \u2014 values are decoded with the gateway's";
    }
    case Result::Unchecked:
        return "The map could not be checked: the gateway's configuration cannot be read over this link "
               "\u2014 values are decoded with the project's";
    case Result::ReadFailed:
        // ReadFailed shares the text after the switch, which is also what any value outside the
        // listed cases gets.
        break;
    }
    return "The map could not be checked: the gateway's configuration could not be read "
           "\u2014 values are decoded with the project's";
}

GatewayMapCheck readGatewayMap(GatewayModel model, GatewayLink* link, const OperationContext& context) {
    GatewayMapCheck check;
    // With no link the check keeps its default, Unchecked: the configuration cannot be read over
    // the link in use.
    if (link == nullptr)
        return check;
    SilentPrompt quiet;
    VerifyOutcome read = uploadGateway(model, *link, quiet, context);
    // The link is closed whether or not the read worked, so the caller must not reuse it open.
    link->close();
    // Same is only provisional after a good read: compareGatewayMap decides between Same and
    // Differs.
    check.result = read.uploaded() ? GatewayMapCheck::Result::Same : GatewayMapCheck::Result::ReadFailed;
    if (read.uploaded())
        check.gateway = std::move(read.gateway);
    return check;
}

void compareGatewayMap(GatewayMapCheck& check, const CProductTarn& project, bool ethernet) {
    // Unchecked and ReadFailed carry no gateway product, so they pass through unchanged.
    if (!check.gateway)
        return;
    check.differences = compareProducts(project, *check.gateway,
                                        {ethernet ? NetworkBlock::Ethernet : NetworkBlock::Serial, true});
    check.result = check.differences.empty() ? GatewayMapCheck::Result::Same : GatewayMapCheck::Result::Differs;
    if (check.result == GatewayMapCheck::Result::Same)
        check.gateway.reset();
}

GatewayMapCheck checkGatewayMap(const CProductTarn& project, GatewayLink* link, const OperationContext& context) {
    // The link kind is taken before the read, which closes the link.
    const bool ethernet = link != nullptr && link->isEthernet();
    GatewayMapCheck check = readGatewayMap(project.gatewayModel(), link, context);
    compareGatewayMap(check, project, ethernet);
    return check;
}

} // namespace korvan
