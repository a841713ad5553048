/*
 * Runs the search for gateways on the local network and keeps its results and dialog state. open()
 * either queries one fixed address with a single exchange, or opens one UDP socket per local
 * address and sends the first request on each. After that, each running timer calls tick(i) until
 * it returns false. tick reads answers, sends further requests, and ends the search once answers
 * arrive or the shared tick budget runs out. Results are shown without repeated IP addresses;
 * clickRow() selects one and signIn() checks it against the protocol's model. restart() resets
 * everything before every search.
 */
#include "network/GatewaySearch.h"

#include "base/Prompt.h"
#include "os/LocalAddresses.h"
#include "os/UdpSocket.h"

#include <algorithm>

namespace korvan {
namespace {

constexpr std::size_t maxLocalAddresses = 10;
constexpr std::size_t answerMaximum = 68;
constexpr int fixedTimeoutMs = 1000;
// The timer sockets are only read without waiting, so they need no receive time-out.
constexpr int noReceiveTimeout = 0;
// Each address gets this many requests and as many ticks; the tick after them ends it.
constexpr int ticksPerAddress = 5;
// Answers read per tick: those already waiting end the loop, this only bounds a flood.
constexpr int maxAnswersPerTick = 64;

} // namespace

GatewaySearch::GatewaySearch(SearchSettings settings, OperationContext context)
    : settings_(std::move(settings)), context_(std::move(context)) {
    // Settings without an address provider get the operating system's local IPv4 addresses.
    if (!settings_.localAddresses)
        settings_.localAddresses = [] { return os::localIpv4Addresses(maxLocalAddresses); };
}

GatewaySearch::~GatewaySearch() = default;

// A new search: the last one closed, the computer's addresses taken afresh.
void GatewaySearch::restart() {
    close();
    status_ = "Searching";
    local_ = settings_.localAddresses();
    // A custom provider may return more addresses, so the list is cut to maxLocalAddresses.
    if (local_.size() > maxLocalAddresses)
        local_.resize(maxLocalAddresses);
    // For example, 4 addresses give a step of 5 and 3 give 6; with no addresses the step is 0.
    step_ = local_.empty() ? 0 : 20 / static_cast<int>(local_.size());
}

void GatewaySearch::open(bool directAddress, const std::string& gatewayIp) {
    restart();
    if (context_.stopRequested()) {
        stopSearch();
        return;
    }
    if (directAddress) {
        queryFixedAddress(gatewayIp);
        return;
    }
    startTimers(settings_.broadcastAddress, true);
}

// Unlike open(), a direct address here goes through the timers, without broadcast, instead of the
// single query.
void GatewaySearch::refresh(bool directAddress, const std::string& gatewayIp) {
    restart();
    if (context_.stopRequested())
        stopSearch();
    else if (directAddress)
        startTimers(gatewayIp, false);
    else
        startTimers(settings_.broadcastAddress, true);
}

void GatewaySearch::queryFixedAddress(const std::string& address) {
    os::UdpSocket socket;
    // Only one answer is read. A failed open, send or receive, or an answer that does not decode,
    // still completes the search, with no records.
    if (socket.open(fixedTimeoutMs, false, "") && socket.sendTo(address, settings_.port, searchRequest))
        if (std::string sender; const auto answer = socket.receive(answerMaximum, &sender))
            if (auto record = decodeSearchAnswer(*answer, 1, false)) {
                record->answeredFrom = sender;
                records_.push_back(std::move(*record));
            }
    status_ = "Search completed";
    progress_ = 100;
    signInEnabled_ = false;
    refreshEnabled_ = true;
    reportProgress();
}

void GatewaySearch::startTimers(const std::string& destination, bool broadcast) {
    destination_ = destination;
    broadcast_ = broadcast;
    // sockets_, running_ and requestsSent_ stay parallel to local_. A socket that fails to open is
    // kept but marked not running, so index i means the same address in every list.
    for (const std::string& address : local_) {
        auto socket = std::make_unique<os::UdpSocket>();
        // A socket that cannot be set up is left out; its timer never runs.
        const bool ready = socket->open(noReceiveTimeout, broadcast, address);
        sockets_.push_back(std::move(socket));
        running_.push_back(ready);
        requestsSent_.push_back(0);
    }
    signInEnabled_ = false;
    refreshEnabled_ = false;
    // The first request goes out with the timers, so that their first tick has answers to read.
    for (std::size_t i = 0; i < sockets_.size(); ++i)
        if (running_[i])
            sendRequest(i);
    // When no socket opened, the search completes at once.
    if (!anyTimerRunning())
        complete();
}

void GatewaySearch::sendRequest(std::size_t i) {
    // At most ticksPerAddress requests go out per socket, and a failed send still counts.
    if (requestsSent_[i] >= ticksPerAddress)
        return;
    ++requestsSent_[i];
    (void)sockets_[i]->sendTo(destination_, settings_.port, searchRequest);
}

void GatewaySearch::collectAnswers(std::size_t i) {
    // Numbers restart at 1 on each call and count only answers that decode, so an ignored answer
    // takes no number.
    int position = 0;
    for (int read = 0; read < maxAnswersPerTick; ++read) {
        std::string sender;
        const auto answer = sockets_[i]->receiveWaiting(answerMaximum, &sender);
        if (!answer)
            break;
        if (auto record = decodeSearchAnswer(*answer, position + 1, true)) {
            ++position;
            record->answeredFrom = sender;
            records_.push_back(std::move(*record));
        }
    }
}

bool GatewaySearch::tick(std::size_t i) {
    if (!timerRunning(i))
        return false;
    if (context_.stopRequested()) {
        stopSearch();
        return false;
    }
    // The budget is shared: ticks_ counts the ticks of all timers. With 2 addresses the limit is
    // 10, and the tick that raises ticks_ to 11 stops its timer and completes.
    const int limit = ticksPerAddress * static_cast<int>(local_.size());
    // A timer that ticks after another one found answers stops without reading its own.
    if (records_.empty())
        collectAnswers(i);
    if (!records_.empty()) {
        running_[i] = false;
        ticks_ = limit; // every other timer stops at its next tick
        complete();
        return false;
    }
    if (++ticks_ > limit) {
        running_[i] = false;
        complete();
        return false;
    }
    progress_ = std::min(100, progress_ + step_);
    sendRequest(i);
    reportProgress();
    return true;
}

void GatewaySearch::complete() {
    status_ = "Search completed";
    progress_ = 100;
    refreshEnabled_ = true;
    reportProgress();
}

// The status comes from resultMessage(Stopped); progress stays where it was.
void GatewaySearch::stopSearch() {
    for (const auto& socket : sockets_)
        socket->close();
    std::fill(running_.begin(), running_.end(), false);
    result_ = ResultCode::Stopped;
    status_ = std::string(resultMessage(result_));
    refreshEnabled_ = true;
}

void GatewaySearch::reportProgress() const {
    context_.reportProgress(progress_, 100);
}

bool GatewaySearch::anySocketOpen() const {
    return std::any_of(sockets_.begin(), sockets_.end(), [](const auto& socket) { return socket->isOpen(); });
}

bool GatewaySearch::anyTimerRunning() const {
    return std::find(running_.begin(), running_.end(), true) != running_.end();
}

std::vector<CEquipment> GatewaySearch::shownRecords() const {
    // The first record for each IP address is kept, in arrival order. clickRow's row indexes this
    // list, not records_.
    std::vector<CEquipment> shown;
    for (const CEquipment& record : records_)
        if (std::none_of(shown.begin(), shown.end(),
                         [&](const CEquipment& earlier) { return earlier.ipAddress == record.ipAddress; }))
            shown.push_back(record);
    return shown;
}

// An out-of-range row changes nothing, gatewayIp included.
void GatewaySearch::clickRow(int row, std::string& gatewayIp) {
    const std::vector<CEquipment> shown = shownRecords();
    if (row < 0 || row >= static_cast<int>(shown.size()))
        return;
    selected_ = row;
    selectedModel_ = shown[static_cast<std::size_t>(row)].model;
    gatewayIp = shown[static_cast<std::size_t>(row)].ipAddress;
    signInEnabled_ = true;
}

bool GatewaySearch::signIn(GatewayModel model, Prompt& prompt) const {
    if (selected_ < 0)
        return false;
    // The model check applies only when isTcpModel(model) holds: the selected row's model text
    // must then equal modelName(model).
    if (isTcpModel(model) && selectedModel_ != modelName(model)) {
        prompt.message("The selected device is inconsistent with the software protocol, please re select!");
        return false;
    }
    return true;
}

void GatewaySearch::close() {
    // Clearing sockets_ destroys the socket objects. status_, local_ and refreshEnabled_ keep
    // their values.
    sockets_.clear();
    running_.clear();
    requestsSent_.clear();
    result_ = ResultCode::Success;
    records_.clear();
    ticks_ = 0;
    progress_ = 0;
    selected_ = -1;
    selectedModel_.clear();
    signInEnabled_ = false;
}

} // namespace korvan
