#pragma once

#include "model/GatewayModel.h"

#include <memory>
#include <string>

namespace korvan {
class CProductTarn;
struct AppState;
struct TransferOutcome;
struct OperationOutcome;
} // namespace korvan

namespace korvan::cli {

struct CliContext;
struct Invocation;
class WatchedLink;

// The link --gateway or --serial names; a usage error without either.
[[nodiscard]] std::unique_ptr<WatchedLink> linkFor(const Invocation& invocation);

// Opens the project file of a command that talks to the gateway (see openProjectFile); the
// link options must then fit the model the file gave, as they must fit --model (a usage error).
[[nodiscard]] bool openProjectForLink(CliContext& context, AppState& state, CProductTarn& product,
                                      const std::string& path);

// The exit status of a download or upload: 0, the result code, 1 or 11.
[[nodiscard]] int exitStatusOf(const TransferOutcome& outcome);

// Which host, port or device a failed operation's message is about.
void noteLinkFailure(const CliContext& context, const WatchedLink& link);

// Verifies the gateway against the project read from `path`: one line per difference on
// standard output (where, the project's value and the gateway's, separated by tabs) and a
// line of summary; 0 when the gateway holds the project, 21 when it differs, the link's
// result code when its configuration could not be read.
[[nodiscard]] int verifyAndReport(const CliContext& context, CProductTarn& project, WatchedLink& link,
                                  const std::string& path);
// The same report for a verify that ran already (a download's, before its reset question).
[[nodiscard]] int reportVerify(const CliContext& context, const OperationOutcome& outcome,
                               const WatchedLink& link, const std::string& path);

} // namespace korvan::cli
