/*
 * Sets up and runs the loop check shared by 'loopcheck' and 'report'. prepareLoopCheck must run
 * first: it checks the gateway options, opens the project and fills the setup's target, link and
 * Modbus line. checkLoops then uses that link and line.
 */
#include "LoopCheckSetup.h"

#include "CliOptions.h"
#include "CommandTable.h"
#include "LinkSupport.h"
#include "ProjectLoading.h"
#include "StderrPrompt.h"
#include "StopOnSignals.h"
#include "hart/CodeTableLibraries.h"

namespace korvan::cli {

bool prepareLoopCheck(CliContext& context, const CommandArguments& arguments, const std::string& path,
                      LoopCheckSetup& setup) {
    const Invocation& invocation = context.invocation;
    // Both usage checks come before the project file is opened.
    if (!invocation.gateway && !invocation.serialDevice)
        throw UsageError{"'" + invocation.command + "' needs --gateway HOST[:PORT] or --serial DEVICE"};
    if (arguments.value("--modbus-serial") && !invocation.serialDevice)
        throw UsageError{"--modbus-serial goes with --serial DEVICE"};
    if (!openProjectForLink(context, setup.state, setup.product, path))
        return false;
    setup.target = targetFromOptions(setup.state.model, invocation);
    setup.link = std::make_unique<WatchedLink>(setup.target);
    // An absent --modbus-serial is passed as an empty string.
    setup.modbus = modbusLineOf(setup.target, setup.product.networkBus(),
                                arguments.value("--modbus-serial").value_or(""));
    return true;
}

OperationOutcome checkLoops(CliContext& context, LoopCheckSetup& setup, LoopCheckOptions options) {
    CodeTableLibraries libraries(context.prompt);
    // When the code tables do not bind, codes stays null and the check still runs, its unit codes
    // unnamed.
    options.codes = libraries.bind() == BindOutcome::Bound ? &libraries : nullptr;
    OperationRequest request;
    request.operation = GatewayOperation::LoopCheck;
    request.product = &setup.product;
    request.loopCheck.options = options;
    request.loopCheck.modbus = setup.modbus;
    // The stop object lives until runOperation returns, so a signal during the check reaches the
    // operation through its token.
    const StopOnSignals stop;
    return runOperation(*setup.link, context.prompt, request, OperationContext(stop.token()));
}

} // namespace korvan::cli
