// The exported mt_ functions other than start and stop.
#include "engine.h"
#include "wire.h"

#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <unistd.h>

using namespace termlink;

namespace {

// The model is the high byte of the type word; until the identification reply arrives the type is
// 0, so the model is 0 and every check below treats it like any unlisted model. Example: type
// 0x0312 gives model 3.
int model_of(const mt_terminal& t) {
    return t.type.load() >> 8;
}

// Only model 1 lacks the beeper.
bool has_beep(const mt_terminal& t) {
    return model_of(t) != 1;
}
// Models 2 and 4 lack the card reader; every other model, model 0 included, has one.
bool has_card(const mt_terminal& t) {
    const int m = model_of(t);
    return m != 2 && m != 4;
}
// mt_prnsupport: printer check of the commands; not exported.
bool mt_prnsupport(const mt_terminal& t) {
    const int m = model_of(t);
    // Models 2, 3 and 4 lack the printer; models 0 and 1 pass.
    return m != 2 && m != 3 && m != 4;
}
bool has_port(const mt_terminal& t, int port) {
    // Port numbers outside 0..3 are refused before the model is looked at. Model 1 allows 0 and 1,
    // model 3 all four, model 4 ports 0 to 2, and any other model (unknown 0 too) only port 0;
    // port 2 on model 1 gives false.
    if (port < 0 || port > 3) return false;
    switch (model_of(t)) {
    case 1:
        return port <= 1;
    case 3:
        return true;
    case 4:
        return port <= 2;
    default:
        return port == 0;
    }
}

// The common steps of a command: id, optional feature check, guarded send.
template <typename Feature>
int command(int id, uint16_t code, const void* payload, uint16_t length, Feature&& feature) {
    // The reference is held until the send returns, so the record stays alive even if the receive
    // thread empties the slot meanwhile. An empty or invalid id gives 0 before the feature check
    // runs.
    const TerminalRef t = mt_lookup(id);
    if (!t) return 0;
    if (!feature(*t)) return -1;
    return mt_guardedsend(*t, code, payload, length);
}
int command(int id, uint16_t code, const void* payload = nullptr, uint16_t length = 0) {
    // The overload without a check passes a feature test that always succeeds.
    return command(id, code, payload, length, [](const mt_terminal&) { return true; });
}
int command_u32(int id, uint16_t code, int32_t value) {
    // The value goes out as 4 little-endian bytes; a negative value travels as its two's
    // complement, so -1 is sent as FF FF FF FF.
    uint8_t p[4];
    put_u32(p, static_cast<uint32_t>(value));
    return command(id, code, p, sizeof p);
}
int command_u32(int id, uint16_t code, int32_t value, bool (*feature)(const mt_terminal&)) {
    uint8_t p[4];
    put_u32(p, static_cast<uint32_t>(value));
    return command(id, code, p, sizeof p, feature);
}
uint8_t low(int v) {
    // Only bits 0..7 survive: 300 becomes 44 and -1 becomes 255.
    return static_cast<uint8_t>(v & 0xFF);
}
auto port_check(uint8_t port) {
    // The check captures the already truncated byte, so it tests exactly the port that is sent;
    // port 257 is checked and sent as port 1.
    return [port](const mt_terminal& t) { return has_port(t, port); };
}

// Getter of an overwrite buffer with a "new" flag: copies and clears the flag.
template <std::size_t N>
int fetch(const TerminalRef& t, void* out, uint8_t (mt_terminal::*field)[N], int32_t mt_terminal::*flag,
          AtomicLock mt_terminal::*lock) {
    // N is the size of the record buffer, so out must hold that many bytes. The flag is tested and
    // cleared under the same lock as the copy. A record stored meanwhile is either copied whole
    // here or left flagged for the next call, and a second call without a new record gives 0.
    if (!t || out == nullptr) return 0;
    mt_terminal& r = *t;
    std::lock_guard lk(r.*lock);
    if (!(r.*flag)) return 0;
    std::memcpy(out, r.*field, N);
    r.*flag = 0;
    return 1;
}

uint32_t reverse(uint32_t v) {
    // Swaps the four bytes whatever the host order: 0x0A000001 becomes 0x0100000A.
    return __builtin_bswap32(v);
}

} // namespace

extern "C" {

MT_API uint8_t mt_version(void) {
    return 20;
}

MT_API uint32_t* mt_connectlist(uint32_t* list) {
    if (list == nullptr) return nullptr;
    // The list is indexed by id, so it needs 255 elements; index 0 never has a terminal.
    list[0] = 0;
    for (int id = 1; id <= kMaxId; ++id) {
        const TerminalRef t = mt_lookup(id);
        // Each slot is looked up on its own, so a terminal that leaves during the loop just yields
        // 0 for its id; the dotted text is parsed back into network byte order.
        list[id] = t ? ::inet_addr(t->iptext) : 0;
    }
    return list;
}

MT_API const char* mt_ipfromid(int id) {
    // A copy per calling thread and id: the record itself may be freed by its
    // receive thread at any moment, the copy stays readable.
    thread_local char texts[kSlotCount][sizeof mt_terminal::iptext];
    // mt_lookup refuses ids outside 1..254, so texts[id] is only indexed in range.
    const TerminalRef t = mt_lookup(id);
    if (!t) return nullptr;
    // Copies the full 16-byte field, terminator included.
    std::memcpy(texts[id], t->iptext, sizeof texts[id]);
    return texts[id];
}

MT_API char* mt_gethostip(char* buf) {
    if (buf == nullptr) return nullptr;
    buf[0] = '\0';
    char name[256] = {};
    // Passing one byte less than the size of name keeps its last byte zero, so the name is
    // terminated even when gethostname truncates it.
    if (::gethostname(name, sizeof name - 1) != 0) return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &res) != 0 || res == nullptr) return nullptr;
    // Only the first address returned is used.
    const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    // 16 bytes fit the longest dotted IPv4 address (15 characters) and its terminator. res is
    // freed before the result is checked, so neither path leaves it allocated.
    const bool ok = ::inet_ntop(AF_INET, &sin->sin_addr, buf, 16) != nullptr;
    ::freeaddrinfo(res);
    if (!ok) {
        buf[0] = '\0';
        return nullptr;
    }
    return buf;
}

MT_API char* mt_inet_ntoa(uint32_t addr) {
    in_addr a{};
    a.s_addr = addr;
    // inet_ntoa returns the C library's own buffer, which the next conversion reuses.
    return ::inet_ntoa(a);
}

MT_API char* mt_inet_ntoa_inv(uint32_t addr) {
    return mt_inet_ntoa(reverse(addr));
}

MT_API uint32_t mt_inet_addr(const char* text) {
    // A null pointer gives INADDR_NONE without calling inet_addr.
    return text ? ::inet_addr(text) : INADDR_NONE;
}

MT_API uint32_t mt_inet_addr_inv(const char* text) {
    return reverse(mt_inet_addr(text));
}

// ---- Display and edit field ----

MT_API int mt_dispstr(int id, const char* text) {
    uint8_t field[kTextSize] = {};
    // strnlen stops at 41, so a longer text is cut to its first 41 bytes with no terminator, and a
    // shorter one is zero-padded; the frame always carries 41 bytes.
    if (text != nullptr) std::memcpy(field, text, ::strnlen(text, kTextSize));
    return command(id, kDispStr, field, sizeof field);
}

MT_API int mt_dispch(int id, int ch) {
    const uint8_t b = low(ch);
    return command(id, kDispCh, &b, 1);
}

MT_API int mt_dispclrln(int id, int line) {
    const uint8_t b = low(line);
    return command(id, kDispClrLn, &b, 1);
}

MT_API int mt_gotoxy(int id, int x, int y) {
    const uint8_t p[2] = {low(x), low(y)};
    return command(id, kGotoXY, p, sizeof p);
}

MT_API int mt_gotoxyref(int id, int x, int y) {
    const uint8_t p[2] = {low(x), low(y)};
    return command(id, kGotoXYRef, p, sizeof p);
}

MT_API int mt_backspace(int id) {
    return command(id, kBackspace);
}
MT_API int mt_carret(int id) {
    return command(id, kCarret);
}
MT_API int mt_linefeed(int id) {
    return command(id, kLinefeed);
}
MT_API int mt_formfeed(int id) {
    return command(id, kFormfeed);
}

MT_API int mt_seteditstring(int id, const char* text, int32_t value1, int32_t value2) {
    uint8_t p[kTextSize + 8] = {};
    // Exactly 41 bytes are read from text whatever its length, so text must point at 41 readable
    // bytes. Bytes 41..44 then hold value1 and bytes 45..48 hold value2, little-endian.
    if (text != nullptr) std::memcpy(p, text, kTextSize);
    put_u32(p + kTextSize, static_cast<uint32_t>(value1));
    put_u32(p + kTextSize + 4, static_cast<uint32_t>(value2));
    return command(id, kSetEditString, p, sizeof p);
}

MT_API int mt_reqeditstring(int id) {
    return command(id, kReqEditString);
}

MT_API int mt_geteditstring(int id, char* buf) {
    // buf receives the whole 41-byte edit field.
    return fetch(mt_lookup(id), buf, &mt_terminal::edittext, &mt_terminal::editnew, &mt_terminal::editlock);
}

// ---- Keyboard and beeper ----

MT_API int mt_setenablekey(int id, int32_t value) {
    return command_u32(id, kSetEnableKey, value);
}
MT_API int mt_getenablekey(int id) {
    return command(id, kGetEnableKey);
}
MT_API int mt_setcapslock(int id, int32_t value) {
    return command_u32(id, kSetCapsLock, value);
}
MT_API int mt_getcapslock(int id) {
    return command(id, kGetCapsLock);
}
MT_API int mt_setnumlock(int id, int32_t value) {
    return command_u32(id, kSetNumLock, value);
}
MT_API int mt_getnumlock(int id) {
    return command(id, kGetNumLock);
}

MT_API int mt_programkbd(int id, const void* table) {
    uint8_t p[512] = {};
    // table must hold 512 readable bytes; a null table sends zeros.
    if (table != nullptr) std::memcpy(p, table, sizeof p);
    return command(id, kProgramKbd, p, sizeof p);
}

MT_API int mt_reset(int id) {
    return command(id, kReset);
}

MT_API int mt_getkey(int id, uint8_t* key) {
    const TerminalRef t = mt_lookup(id);
    if (!t || key == nullptr) return 0;
    std::lock_guard lk(t->keylock);
    // The queue is first in, first out: keys[0] is the oldest.
    if (t->keycount <= 0) return 0;
    *key = t->keys[0];
    // Shifts the remaining keys down one place. With keycount 3 holding a, b, c, the call returns
    // a and leaves b, c with keycount 2.
    std::memmove(t->keys, t->keys + 1, static_cast<std::size_t>(t->keycount - 1));
    --t->keycount;
    return 1;
}

MT_API int mt_beepsupport(int id) {
    const TerminalRef t = mt_lookup(id);
    // The bool becomes 1 or 0; -1 comes only from an invalid or empty id.
    return t ? has_beep(*t) : -1;
}

MT_API int mt_setbeep(int id, int32_t value) {
    return command_u32(id, kSetBeep, value, has_beep);
}
MT_API int mt_setbeepkey(int id, int32_t value) {
    return command_u32(id, kSetBeepKey, value, has_beep);
}

// ---- Serial ports ----

MT_API int mt_sersupport(int id, int port) {
    const TerminalRef t = mt_lookup(id);
    return t ? has_port(*t, port) : -1;
}

MT_API int mt_setenableserial(int id, int port, int32_t value) {
    uint8_t p[5];
    // Layout: byte 0 is the port, bytes 1..4 the value, little-endian.
    p[0] = low(port);
    put_u32(p + 1, static_cast<uint32_t>(value));
    return command(id, kSetEnableSerial, p, sizeof p, port_check(p[0]));
}

MT_API int mt_getenableserial(int id, int port) {
    const uint8_t b = low(port);
    return command(id, kGetEnableSerial, &b, 1, port_check(b));
}

MT_API int mt_sendbinserial(int id, int port, const void* data, int length) {
    uint8_t p[kSerialBlockSize + 2] = {};
    p[0] = low(port);
    // Layout: byte 0 is the port, bytes 1..256 the data (256 bytes are always read from data), and
    // byte 257 the low byte of length, so length 256 is sent as 0.
    if (data != nullptr) std::memcpy(p + 1, data, kSerialBlockSize);
    p[kSerialBlockSize + 1] = low(length);
    return command(id, kSendBinSerial, p, sizeof p, port_check(p[0]));
}

MT_API int mt_getserial(int id, int32_t* port, void* data) {
    const TerminalRef t = mt_lookup(id);
    if (!t || port == nullptr || data == nullptr) return 0;
    std::lock_guard lk(t->serlock);
    // The blocks form a stack and the newest is popped first: with sercount 2 the call returns
    // block 1 and leaves sercount at 1.
    if (t->sercount <= 0) return 0;
    const int top = --t->sercount;
    // All 256 bytes are copied whatever the block's length; the stored length is the result.
    std::memcpy(data, t->serdata[top], kSerialBlockSize);
    *port = t->serport[top];
    return t->serlen[top];
}

MT_API int mt_reqconfigserial(int id, int port) {
    const uint8_t b = low(port);
    return command(id, kReqConfigSerial, &b, 1, port_check(b));
}

MT_API int mt_sendconfigserial(int id, const mt_serialconfig* config) {
    if (config == nullptr) return 0;
    uint8_t p[sizeof(mt_serialconfig)];
    // p[0], the first byte of *config, names the port that is checked.
    std::memcpy(p, config, sizeof p);
    return command(id, kSendConfigSerial, p, sizeof p, port_check(p[0]));
}

MT_API int mt_getconfigserial(int id, mt_serialconfig* config) {
    return fetch(mt_lookup(id), config, &mt_terminal::serconfig, &mt_terminal::serconfignew,
                 &mt_terminal::serconfiglock);
}

MT_API int mt_settermserial(int id, int port, int byteval, int32_t value) {
    uint8_t p[6];
    p[0] = low(port);
    p[1] = low(byteval);
    put_u32(p + 2, static_cast<uint32_t>(value));
    return command(id, kSetTermSerial, p, sizeof p, port_check(p[0]));
}

// ---- Configuration ----

MT_API int mt_reqconfig(int id) {
    return command(id, kReqConfig);
}

MT_API int mt_getconfig(int id, mt_config* config) {
    return fetch(mt_lookup(id), config, &mt_terminal::termcfg, &mt_terminal::termcfgnew,
                 &mt_terminal::termcfglock);
}

MT_API int mt_sendconfig(int id, const mt_config* config) {
    if (config == nullptr) return 0;
    // The struct is packed, so exactly 16 bytes go out as they lie in memory.
    return command(id, kSendConfig, config, sizeof *config);
}

MT_API int mt_reqexconfig(int id) {
    return command(id, kReqExConfig);
}

MT_API int mt_getexconfig(int id, mt_exconfig* config) {
    return fetch(mt_lookup(id), config, &mt_terminal::exconfig, &mt_terminal::exconfignew,
                 &mt_terminal::exconfiglock);
}

MT_API int mt_sendexconfig(int id, const mt_exconfig* config) {
    if (config == nullptr) return 0;
    return command(id, kSendExConfig, config, sizeof *config);
}

// ---- Card reader and printer ----

MT_API int mt_cardsupport(int id) {
    const TerminalRef t = mt_lookup(id);
    return t ? has_card(*t) : -1;
}

MT_API int mt_sendsetcard(int id, int32_t value) {
    return command_u32(id, kSetCard, value, has_card);
}

MT_API int mt_reqgetcard(int id) {
    return command(id, kReqCard, nullptr, 0, has_card);
}

MT_API int mt_getcardbuf(int id, mt_carddata* card) {
    const TerminalRef t = mt_lookup(id);
    // An invalid id gives 0, and a model without a card reader gives -1, before the buffer is
    // touched, so the stored data keeps its flag.
    if (!t) return 0;
    if (!has_card(*t)) return -1;
    return fetch(t, card, &mt_terminal::card, &mt_terminal::cardnew, &mt_terminal::cardlock);
}

MT_API int mt_sendinitprn(int id) {
    return command(id, kInitPrn, nullptr, 0, mt_prnsupport);
}

MT_API int mt_reqgetstatusprn(int id) {
    return command(id, kReqStatusPrn, nullptr, 0, mt_prnsupport);
}

MT_API int mt_sendbinprn(int id, const void* data, int length) {
    uint8_t p[256] = {};
    // Layout: bytes 0..254 are the data (255 bytes are always read from data), and byte 255 is the
    // low byte of length.
    if (data != nullptr) std::memcpy(p, data, 255);
    p[255] = low(length);
    return command(id, kSendBinPrn, p, sizeof p, mt_prnsupport);
}

// ---- Maintenance ----

MT_API int mt_restart(int id) {
    uint8_t p[4];
    // put_u32 writes the guard word little-endian, giving the bytes documented for the restart
    // command.
    put_u32(p, kRestartGuard);
    return command(id, kRestart, p, sizeof p);
}

MT_API int mt_ftpmode(int id) {
    return command(id, kFtpMode);
}

MT_API int mt_sendlive(int id) {
    return command(id, kLive);
}

} // extern "C"
