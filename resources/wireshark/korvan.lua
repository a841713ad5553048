-- korvan.lua: Wireshark dissector for the configuration and debug protocols of the Vela
-- HART-to-Modbus gateways, as Korvan (the desktop program and korvanctl) speaks them:
--   * private frames tunnelled in Modbus TCP requests (function 03, address FE6F) on port 502;
--     ordinary Modbus TCP on that port stays with Wireshark's own dissector
--   * management frames on TCP port 18801 and the gateway search on UDP port 18801
--   * serial-line frames, from capture files korvanctl --trace writes ("exported PDU" packets
--     that name this dissector, with their direction)
-- Each frame is named as Korvan's Link Trace names it (korvan.description), with every
-- mismatch (checksum, acknowledgement, header) as expert information and in korvan.problem.
--
--   wireshark -X lua_script:/path/to/korvan.lua capture.pcap
--   tshark -X lua_script:korvan.lua -r capture.pcap -T fields -e korvan.line
-- Installed in Wireshark's global Lua plugin folder, it is loaded without -X.

local korvan = Proto("korvan", "Korvan gateway protocol")

local pf = {
    line = ProtoField.string("korvan.line", "Line"),
    description = ProtoField.string("korvan.description", "Description"),
    problem = ProtoField.string("korvan.problem", "Problem"),
    field = ProtoField.string("korvan.field", "Field"),
    port = ProtoField.string("korvan.port", "Port"),
    direction = ProtoField.string("korvan.direction", "Direction"),
    transaction = ProtoField.uint16("korvan.tunnel.transaction", "Tunnel transaction", base.HEX),
    frame_type = ProtoField.uint8("korvan.tunnel.frame_type", "Tunnel frame type", base.HEX),
    tunnel_length = ProtoField.uint16("korvan.tunnel.length", "Tunnel length", base.DEC),
    code = ProtoField.uint8("korvan.code", "Frame letter or code", base.HEX),
    length = ProtoField.uint8("korvan.length", "Length", base.DEC),
    channel = ProtoField.uint8("korvan.channel", "Channel index", base.DEC),
    checksum = ProtoField.uint8("korvan.checksum", "Checksum", base.HEX),
    data = ProtoField.bytes("korvan.data", "Data"),
    request_code = ProtoField.uint32("korvan.management.code", "Management request code", base.HEX),
    payload_length = ProtoField.uint32("korvan.management.length", "Management payload length", base.DEC),
}
korvan.fields = {pf.line, pf.description, pf.problem, pf.field, pf.port, pf.direction, pf.transaction,
                 pf.frame_type, pf.tunnel_length, pf.code, pf.length, pf.channel, pf.checksum, pf.data,
                 pf.request_code, pf.payload_length}

local ef = {
    checksum = ProtoExpert.new("korvan.checksum.bad", "Checksum does not match", expert.group.CHECKSUM,
                               expert.severity.ERROR),
    mismatch = ProtoExpert.new("korvan.mismatch", "Frame does not match what was expected",
                               expert.group.PROTOCOL, expert.severity.WARN),
}
korvan.experts = {ef.checksum, ef.mismatch}

local MANAGEMENT_PORT = 18801
local CONFIGURATION_PORT = 502

-- Settings as the program shows them; a value outside a list is given as its number.
local masterTypes = {[0] = "Primary Master", "Secondary Master"}
local pollingChoices = {[0] = "Disable", "Enable"}
local networkModes = {[0] = "Point-to-Point", "Multi-drop"}
local timeoutActions = {[0] = "Hold", "Clear"}
local outputModes = {[0] = "Polling", "Change of State", "Initialization", "Disable"}
local assignIpModes = {[0] = "Manually Assign", "BOOTP", "DHCP"}
local channelStates = {[0] = "FREE", "SENDING", "WAITACK", "RECEIVING"}

local function choice(names, value)
    return names[value] or tostring(value)
end

local function hex(value)
    return string.format("%02X", value)
end

-- Bytes are kept as {n = count, [0] = first, ...}.
local function bytesOf(tvb, offset)
    local b = {n = tvb:len() - offset}
    for i = 0, b.n - 1 do
        b[i] = tvb:range(offset + i, 1):uint()
    end
    return b
end

local function slice(b, from, count)
    local s = {n = math.max(0, math.min(count or (b.n - from), b.n - from))}
    for i = 0, s.n - 1 do
        s[i] = b[from + i]
    end
    return s
end

local function hexBytes(b)
    local parts = {}
    for i = 0, b.n - 1 do
        parts[#parts + 1] = hex(b[i])
    end
    return table.concat(parts, " ")
end

local function word(b, at)
    return b[at] * 256 + b[at + 1]
end

local function sumOf(b, count)
    local sum = 0
    for i = 0, count - 1 do
        sum = (sum + b[i]) % 256
    end
    return sum
end

local function channelText(index)
    return "channel " .. (index + 1)
end

local function dotted(b, at)
    return b[at] .. "." .. b[at + 1] .. "." .. b[at + 2] .. "." .. b[at + 3]
end

local function plural(count, one, many)
    return count .. " " .. (count == 1 and one or many)
end

local function channelFields(p)
    return channelText(p[2]) .. ", mode " .. choice(networkModes, p[10]) .. ", " ..
               plural(p[11], "command", "commands") .. ", " .. choice(masterTypes, p[3]) .. ", polling " ..
               choice(pollingChoices, p[4]) .. ", delay " .. word(p, 5) .. " ms, response time-out " ..
               word(p, 7) .. " ms, " .. plural(p[9], "repetition", "repetitions") .. ", on time-out " ..
               choice(timeoutActions, p[12]) .. ", " .. plural(p[13], "successive time-out", "successive time-outs")
end

local function commandFields(p)
    local text = channelText(p[2]) .. ", sequence " .. p[3] .. ", node " .. p[4] .. ", command " .. p[5] ..
                     ", " .. choice(outputModes, p[6])
    if p[13] == 1 then
        return text .. ", Advanced, send " .. plural(p[12], "byte", "bytes") .. " at " .. word(p, 10) ..
                   ", table offset " .. word(p, 14)
    end
    return text .. ", receive " .. plural(p[9], "byte", "bytes") .. " at " .. word(p, 7) .. ", send " ..
               plural(p[12], "byte", "bytes") .. " at " .. word(p, 10)
end

local function serialBlockFields(p)
    return "mode " .. p[2] .. ", baud rate choice " .. p[3] .. ", data bits choice " .. p[4] ..
               ", parity choice " .. p[5] .. ", stop bits choice " .. p[6] .. ", slave address " .. p[7] ..
               ", interface choice " .. p[9]
end

local function networkFields(b)
    return choice(assignIpModes, b[11]) .. ", IP " .. dotted(b, 12) .. ", mask " .. dotted(b, 16) ..
               ", gateway " .. dotted(b, 20) .. ", DNS " .. dotted(b, 24) .. ", DNS " .. dotted(b, 28)
end

local function requestLength(p)
    if p.n == 0 then return 0 end
    if p[0] == 0x44 then return 17 end
    if p.n < 2 then return p.n end
    return p[1] + 3
end

local function answerLength(a)
    if a.n < 2 then return a.n end
    if a[0] == 0x04 then return 17 end
    if a[0] == 0x05 then return 9 end
    if a[0] == 0x4B then return a[1] + 2 end
    return a[1] + 3
end

local function answerChecksumAt(a)
    if a.n == 0 or a[0] == 0x4B or a[0] == 0x47 then return nil end
    if a[0] == 0x05 then return 7 end
    return answerLength(a) - 1
end

-- The description under construction: text, problems, and which of them are checksums.
local function newDescription()
    return {text = "", problems = {}, checksums = {}}
end

local function problem(d, text, isChecksum)
    d.problems[#d.problems + 1] = text
    d.checksums[#d.problems] = isChecksum or false
end

local function checkSum(frame, at, d)
    if at == nil or at >= frame.n or at == 0 then return end
    local expected = sumOf(frame, at)
    if frame[at] ~= expected then
        problem(d, "checksum " .. hex(frame[at]) .. ", expected " .. hex(expected), true)
    end
end

local function describeRequest(frame, d)
    local length = requestLength(frame)
    if frame.n < 3 or frame.n < length then
        d.text = "private frame, " .. plural(frame.n, "byte", "bytes")
        problem(d, "frame is " .. plural(frame.n, "byte", "bytes") .. ", expected " .. math.max(length, 3))
        return
    end
    local p = slice(frame, 0, length)
    local c = p[0]
    local t
    if c == 0x43 then
        t = p.n >= 15 and ("channel frame 'C', " .. channelFields(p)) or "channel frame 'C'"
    elseif c == 0x44 then
        t = "command frame 'D', " .. commandFields(p)
    elseif c == 0x49 then
        t = p.n >= 7 and ("table piece for " .. channelText(p[2]) .. " at offset " .. word(p, 3) .. ", " ..
                plural(p[5], "byte", "bytes")) or "table piece"
    elseif c == 0x03 then
        t = "channel record request, " .. channelText(p[2])
    elseif c == 0x04 then
        t = "command record request, " .. channelText(p[2]) .. ", record " .. p[3]
    elseif c == 0x09 then
        t = p.n >= 7 and ("table read, " .. channelText(p[2]) .. " at offset " .. word(p, 3) .. ", " ..
                plural(p[5], "byte", "bytes")) or "table read"
    elseif c == 0x05 then
        t = "diagnosis: channel status request, " .. channelText(p[2])
    elseif c == 0x06 then
        t = "diagnosis: node status request, " .. channelText(p[2])
    elseif c == 0x45 then
        t = "diagnosis: clear errors, " .. channelText(p[2])
    elseif c == 0x08 then
        t = p.n >= 7 and ("memory read at " .. word(p, 3) .. ", " .. plural(p[5], "byte", "bytes")) or "memory read"
    elseif c == 0x48 then
        t = p.n >= 6 and ("memory write at " .. word(p, 3) .. ", " .. plural(p.n - 6, "byte", "bytes")) or
                "memory write"
    elseif c == 0x07 then
        t = "command data request, " .. channelText(p[2]) .. (p.n >= 5 and (", sequence " .. p[3]) or "")
    elseif c == 0x47 then
        t = "command write 'G', " .. channelText(p[2]) ..
                (p.n >= 5 and (", sequence " .. p[3] .. ", " .. plural(p.n - 5, "data byte", "data bytes")) or "")
    elseif c == 0x4B then
        if p.n == 4 then
            t = "pass-through poll, " .. channelText(p[2])
        else
            t = "pass-through to " .. channelText(p[2]) .. ", " .. plural(p.n - 4, "byte", "bytes")
        end
    elseif c == 0x42 then
        t = p.n >= 12 and ("network-side serial block, " .. serialBlockFields(p)) or "network-side serial block"
    elseif c == 0x60 then
        t = "network-side serial block request"
    elseif c == 0x4F then
        t = p[2] == 1 and "configuration begins" or "configuration ends"
    elseif c == 0x01 then
        t = "identification request"
    elseif c == 0xEB then
        t = "remote reset"
    else
        t = "private frame " .. hex(c) .. ", " .. plural(p.n, "byte", "bytes")
    end
    d.text = t
    checkSum(p, p.n - 1, d)
end

local function expectedAcknowledgement(q)
    if q == nil or q.n < 3 then return nil end
    local c, ch = q[0], q[2]
    if c == 0x43 or c == 0x44 then
        return {n = 4, [0] = c, 0x01, ch, (c + 1 + ch) % 256}
    elseif c == 0x49 or c == 0x42 or c == 0x48 then
        return {n = 3, [0] = c, 0x00, c}
    elseif c == 0x45 then
        return slice(q, 0, 4)
    elseif c == 0x47 then
        if q.n == 8 then return {n = 3, [0] = 0x47, 0x01, ch} end
        return {n = 4, [0] = 0x47, 0x01, ch, 0x47}
    end
    return nil
end

-- An acknowledgement the request foretells is as long as foretold: the command write's
-- answer to a write of eight bytes closes without its letter.
local function foretoldLength(frame, request)
    local expected = request ~= nil and request.n > 0 and expectedAcknowledgement(request) or nil
    if expected == nil or frame.n < expected.n then return answerLength(frame) end
    for i = 0, expected.n - 1 do
        if frame[i] ~= expected[i] then return answerLength(frame) end
    end
    return expected.n
end

local function describeAnswer(frame, request, d)
    if frame.n == 0 then
        d.text = "empty answer"
        return
    end
    local length = foretoldLength(frame, request)
    local a = slice(frame, 0, math.min(length, frame.n))
    local c = a[0]
    local function need(n) return a.n >= n end
    local t
    if c == 0x43 then
        t = need(3) and ("channel frame acknowledged, " .. channelText(a[2])) or "channel frame acknowledged"
    elseif c == 0x44 then
        t = need(3) and ("command frame acknowledged, " .. channelText(a[2])) or "command frame acknowledged"
    elseif c == 0x49 then
        t = "table piece acknowledged"
    elseif c == 0x03 then
        t = need(15) and ("channel record, " .. channelFields(a)) or "channel record"
    elseif c == 0x04 then
        t = need(17) and ("command record, " .. commandFields(a)) or "command record"
    elseif c == 0x09 then
        t = need(3) and ("table bytes, " .. channelText(a[2]) .. ", " ..
                plural(a[1] > 0 and a[1] - 1 or 0, "byte", "bytes")) or "table bytes"
    elseif c == 0x05 then
        t = need(8) and ("diagnosis: channel status, " .. channelText(a[2]) .. ", state " ..
                choice(channelStates, math.min(a[3], 3)) .. ", " .. a[4] .. " requests, " .. a[5] ..
                " responses, " .. a[6] .. " errors") or "diagnosis: channel status"
    elseif c == 0x06 then
        t = need(3) and ("diagnosis: node status, " .. channelText(a[2]) .. ", " ..
                plural(a[1] > 0 and a[1] - 1 or 0, "command", "commands")) or "diagnosis: node status"
    elseif c == 0x45 then
        t = need(3) and ("diagnosis: errors cleared, " .. channelText(a[2])) or "diagnosis: errors cleared"
    elseif c == 0x08 then
        t = need(5) and ("memory data at " .. word(a, 3) .. ", " ..
                plural(a[1] > 3 and a[1] - 3 or 0, "byte", "bytes")) or "memory data"
    elseif c == 0x48 then
        t = "memory write acknowledged"
    elseif c == 0x07 then
        t = need(4) and ("command data, " .. channelText(a[2]) .. ", sequence " .. a[3] .. ", " ..
                plural(a[1] > 2 and a[1] - 2 or 0, "byte", "bytes")) or "command data"
    elseif c == 0x47 then
        t = need(3) and ("command write acknowledged, " .. channelText(a[2])) or "command write acknowledged"
    elseif c == 0x4B then
        t = need(2) and ("pass-through answer, " .. plural(a[1], "byte", "bytes")) or "pass-through answer"
    elseif c == 0x42 then
        t = "network-side serial block acknowledged"
    elseif c == 0x60 then
        t = need(12) and ("network-side serial block, " .. serialBlockFields(a)) or "network-side serial block"
    elseif c == 0x4F then
        t = "configuration answer, " .. plural(a.n, "byte", "bytes")
    elseif c == 0x01 then
        t = need(3) and ("identification answer, device type " .. hex(a[2]) ..
                (a[2] == 0x09 and " (Vela-3H-RTU)" or "")) or "identification answer"
    else
        t = "private answer " .. hex(c) .. ", " .. plural(a.n, "byte", "bytes")
    end
    d.text = t
    if length > frame.n then
        problem(d, "answer is " .. plural(frame.n, "byte", "bytes") .. ", expected " .. length)
    else
        checkSum(a, answerChecksumAt(a), d)
    end
    if request == nil or request.n == 0 then return end
    local expected = expectedAcknowledgement(request)
    if expected ~= nil then
        local same = a.n >= expected.n
        for i = 0, expected.n - 1 do
            if not same or a[i] ~= expected[i] then same = false end
        end
        if not same then problem(d, "expected acknowledgement " .. hexBytes(expected)) end
    elseif c ~= request[0] then
        problem(d, "answer to " .. hex(request[0]) .. " expected")
    end
end

local TUNNEL_HEADER = 14
local TUNNEL_ANSWER_OFFSET = 11

local function describeTunnel(b, sent, request, d)
    if not sent then
        if b.n <= TUNNEL_ANSWER_OFFSET then
            d.text = "tunnel answer, " .. plural(b.n, "byte", "bytes")
            problem(d, "shorter than the tunnel header")
            return
        end
        local q = nil
        if request ~= nil and request.n > TUNNEL_HEADER then q = slice(request, TUNNEL_HEADER) end
        describeAnswer(slice(b, TUNNEL_ANSWER_OFFSET), q, d)
        return
    end
    if b.n <= TUNNEL_HEADER then
        d.text = "tunnel frame, " .. plural(b.n, "byte", "bytes")
        problem(d, "shorter than the tunnel header")
        return
    end
    describeRequest(slice(b, TUNNEL_HEADER), d)
    local lengthField = word(b, 4)
    if lengthField ~= b.n - 6 then
        problem(d, "tunnel length " .. lengthField .. ", expected " .. (b.n - 6))
    end
    if b[2] ~= 0 or b[3] ~= 0 or b[6] ~= 0x01 or b[7] ~= 0x03 or b[8] ~= 0xFE or b[9] ~= 0x6F or b[10] ~= 0 or
        b[12] ~= 0x0D or b[13] ~= 0x0D then
        problem(d, "tunnel header is not 01 03 FE 6F")
    end
end

local function describeManagement(b, sent, request, d)
    if b.n < 8 then
        d.text = (sent and "management request" or "management answer") .. ", " .. plural(b.n, "byte", "bytes")
        problem(d, "shorter than the management header")
        return
    end
    local code = b[3]
    if sent then
        if code == 0x0A then
            local chars = {}
            for i = 8, b.n - 1 do chars[#chars + 1] = string.char(b[i]) end
            d.text = "identity request '" .. table.concat(chars) .. "'"
        elseif code == 0x05 then
            d.text = "network parameters read request"
        elseif code == 0x06 then
            d.text = b.n >= 32 and ("network parameters write, " .. networkFields(b)) or "network parameters write"
        elseif code == 0x03 then
            d.text = "search request"
        else
            d.text = "management request " .. hex(code) .. ", " .. plural(b.n, "byte", "bytes")
        end
        local lengthField = word(b, 4) * 65536 + word(b, 6)
        if lengthField ~= b.n - 8 then
            problem(d, "length " .. lengthField .. ", expected " .. (b.n - 8))
        end
        return
    end
    if code == 0x0A then
        d.text = "identity answer"
        if b[7] ~= 0x08 then problem(d, "expected acknowledgement 00 00 00 0A 00 00 00 08") end
    elseif code == 0x05 then
        d.text = b.n >= 32 and ("network parameters, " .. networkFields(b)) or "network parameters"
    elseif code == 0x06 then
        d.text = "network parameters written"
    else
        d.text = "management answer " .. hex(code) .. ", " .. plural(b.n, "byte", "bytes")
    end
    if b[0] ~= 0 or b[1] ~= 0 or b[2] ~= 0 then problem(d, "header is not 00 00 00") end
    if request ~= nil and request.n >= 4 and request[3] ~= code then
        problem(d, "answer to " .. hex(request[3]) .. " expected")
    end
end

local function describeSearch(b, sent, d)
    if sent then
        d.text = "search request"
        if b.n < 4 or b[3] ~= 0x03 then problem(d, "request code is not 00 00 00 03") end
        return
    end
    if b.n < 40 then
        d.text = "search answer, " .. plural(b.n, "byte", "bytes")
    else
        local model = "Other equipment"
        if b[10] == 0xF8 and b[11] == 0x0C then
            model = "Vela-3H-TCP"
        elseif b[10] == 0xF0 and b[11] == 0x3C then
            model = "Vela-1H-TCP"
        end
        local mac = string.format("%02x-%02x-%02x-%02x-%02x-%02x", b[28], b[29], b[30], b[31], b[32], b[33])
        d.text = "search answer: " .. model .. ", " .. dotted(b, 36) .. ", firmware " .. word(b, 24) .. "." ..
                     word(b, 26) .. ", MAC " .. mac
        if b.n >= 68 then
            if word(b, 64) == 0 and word(b, 66) == 1 then
                d.text = d.text .. ", Allows remote configuration"
            else
                d.text = d.text .. ", Disable remote configuration"
            end
        end
    end
    if b.n < 4 or b[0] ~= 0 or b[1] ~= 0 or b[2] ~= 0 or b[3] ~= 0x03 then
        problem(d, "header is not 00 00 00 03")
    end
end

local function lineOf(d)
    local line = d.text
    for _, text in ipairs(d.problems) do
        line = line .. " [" .. text .. "]"
    end
    return line
end

-- What was sent last on each TCP connection (by its client's address and port) and on the
-- serial line, and, per answer packet, the request it answers: the first pass fills them in
-- capture order, later passes read them back.
local lastRequest = {}
local requestOfPacket = {}
local sideOfPacket = {}

local function requestFor(pinfo, key, b, sent)
    if pinfo.visited then
        return requestOfPacket[pinfo.number]
    end
    if sent then
        lastRequest[key] = b
        return nil
    end
    requestOfPacket[pinfo.number] = lastRequest[key]
    return lastRequest[key]
end

local portNames = {configuration = "configuration port", management = "management port", search = "search",
                   serial = "serial line"}

local function show(tvb, pinfo, tree, offset, kind, sent, request)
    local b = bytesOf(tvb, offset)
    local d = newDescription()
    if kind == "configuration" then
        describeTunnel(b, sent, request, d)
    elseif kind == "management" then
        describeManagement(b, sent, request, d)
    elseif kind == "search" then
        describeSearch(b, sent, d)
    else
        if sent then describeRequest(b, d) else describeAnswer(b, request, d) end
    end
    pinfo.cols.protocol = "Korvan"
    pinfo.cols.info = lineOf(d)
    local range = tvb:range(offset)
    local subtree = tree:add(korvan, range)
    subtree:add(pf.line, range, lineOf(d))
    subtree:add(pf.description, range, d.text)
    subtree:add(pf.port, range, portNames[kind])
    subtree:add(pf.direction, range, sent and "to the gateway" or "from the gateway")
    if kind == "configuration" and b.n >= TUNNEL_ANSWER_OFFSET then
        subtree:add(pf.transaction, tvb:range(offset, 2))
        subtree:add(pf.tunnel_length, tvb:range(offset + 4, 2))
        subtree:add(pf.frame_type, tvb:range(offset + 11, 1))
    end
    local private = offset
    if kind == "configuration" then
        private = offset + (sent and TUNNEL_HEADER or TUNNEL_ANSWER_OFFSET)
    end
    if kind == "management" and b.n >= 8 then
        subtree:add(pf.request_code, tvb:range(offset, 4))
        subtree:add(pf.payload_length, tvb:range(offset + 4, 4))
    elseif (kind == "configuration" or kind == "serial") and tvb:len() > private + 2 then
        subtree:add(pf.code, tvb:range(private, 1))
        subtree:add(pf.length, tvb:range(private + 1, 1))
        subtree:add(pf.channel, tvb:range(private + 2, 1))
    end
    -- The fields as the description names them, one item each.
    for part in string.gmatch(d.text, "[^,]+") do
        subtree:add(pf.field, range, (part:gsub("^ ", "")))
    end
    for i, text in ipairs(d.problems) do
        local item = subtree:add(pf.problem, range, text)
        item:add_proto_expert_info(d.checksums[i] and ef.checksum or ef.mismatch, text)
    end
    return tvb:len()
end

local function byteAt(tvb, at)
    return tvb:range(at, 1):uint()
end

-- A tunnel request: the Modbus TCP header of a read (function 03) at address FE6F followed by
-- a private frame. A wrong length field is reported, not a reason to leave the frame alone.
local function isTunnelRequest(tvb)
    return tvb:len() > TUNNEL_HEADER and tvb:range(2, 2):uint() == 0 and byteAt(tvb, 7) == 0x03 and
               tvb:range(8, 2):uint() == 0xFE6F
end

local function isManagementRequest(tvb)
    local n = tvb:len()
    if n < 8 or tvb:range(0, 3):uint() ~= 0 then return false end
    local code = byteAt(tvb, 3)
    return (code == 0x05 or code == 0x06 or code == 0x0A) and tvb:range(4, 4):uint() == n - 8
end

local function connectionKey(pinfo, sent)
    if sent then
        return tostring(pinfo.src) .. ":" .. pinfo.src_port .. ">" .. tostring(pinfo.dst) .. ":" .. pinfo.dst_port
    end
    return tostring(pinfo.dst) .. ":" .. pinfo.dst_port .. ">" .. tostring(pinfo.src) .. ":" .. pinfo.src_port
end

-- Which of Korvan's TCP connections a packet belongs to: one whose request was recognised.
local tcpKinds = {}

local function dissectTcp(tvb, pinfo, tree)
    if tvb:len() == 0 then return 0 end
    local kind, sent
    if pinfo.visited then
        local side = sideOfPacket[pinfo.number]
        if side == nil then return 0 end
        kind, sent = side.kind, side.sent
    else
        -- From the gateway's side of a connection whose request was seen: an answer (a
        -- management answer looks like a request).
        kind = tcpKinds[connectionKey(pinfo, false)]
        sent = false
        if kind == nil then
            if isTunnelRequest(tvb) then
                kind, sent = "configuration", true
            elseif isManagementRequest(tvb) then
                kind, sent = "management", true
            else
                return 0
            end
        end
        if sent then tcpKinds[connectionKey(pinfo, true)] = kind end
        sideOfPacket[pinfo.number] = {kind = kind, sent = sent}
    end
    local request = requestFor(pinfo, connectionKey(pinfo, sent), bytesOf(tvb, 0), sent)
    return show(tvb, pinfo, tree, 0, kind, sent, request)
end

local function dissectSearch(tvb, pinfo, tree)
    local n = tvb:len()
    if n < 8 or tvb:range(0, 4):uint() ~= 3 then return 0 end
    local sent = n == 8
    local request = requestFor(pinfo, "search", bytesOf(tvb, 0), sent)
    return show(tvb, pinfo, tree, 0, "search", sent, request)
end

-- Serial frames come as exported PDUs that name this dissector; P2P direction 0 is sent.
function korvan.dissector(tvb, pinfo, tree)
    local sent = pinfo.p2p_dir ~= 1
    local request = requestFor(pinfo, "serial", bytesOf(tvb, 0), sent)
    return show(tvb, pinfo, tree, 0, "serial", sent, request)
end

function korvan.init()
    lastRequest = {}
    requestOfPacket = {}
    sideOfPacket = {}
    tcpKinds = {}
end

-- Port 502 is Modbus TCP's: only the tunnel's requests and their answers are taken, the rest
-- goes to Wireshark's Modbus dissector.
local tcpPorts = DissectorTable.get("tcp.port")
local modbus = tcpPorts:get_dissector(CONFIGURATION_PORT)
local onConfigurationPort = Proto("korvan_502", "Korvan on the Modbus TCP port")
function onConfigurationPort.dissector(tvb, pinfo, tree)
    local taken = dissectTcp(tvb, pinfo, tree)
    if taken > 0 then return taken end
    if modbus ~= nil then return modbus:call(tvb, pinfo, tree) end
    return 0
end
tcpPorts:add(CONFIGURATION_PORT, onConfigurationPort)

local onManagementPort = Proto("korvan_mgmt", "Korvan management port")
function onManagementPort.dissector(tvb, pinfo, tree)
    return dissectTcp(tvb, pinfo, tree)
end
tcpPorts:add(MANAGEMENT_PORT, onManagementPort)

local onSearchPort = Proto("korvan_search", "Korvan gateway search")
function onSearchPort.dissector(tvb, pinfo, tree)
    return dissectSearch(tvb, pinfo, tree)
end
DissectorTable.get("udp.port"):add(MANAGEMENT_PORT, onSearchPort)

-- Gateways and simulators on other ports are recognised by their frames.
korvan:register_heuristic("tcp", function(tvb, pinfo, tree) return dissectTcp(tvb, pinfo, tree) > 0 end)
korvan:register_heuristic("udp", function(tvb, pinfo, tree) return dissectSearch(tvb, pinfo, tree) > 0 end)
