// libFuzzer target: arbitrary bytes from a terminal through one connection's
// receive path (identification, framing, every code, the buffers and the
// acknowledgements), with a host that fetches what each event announces.
#include "engine.h"

#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int fake_post(mt_window*, uint32_t, uintptr_t, intptr_t) {
    return 1;
}

intptr_t fake_send(mt_window*, uint32_t, uintptr_t code, intptr_t lparam) {
    const int id = static_cast<int>(lparam & 0xFFFF);
    uint8_t buf[256];
    int32_t port = 0;
    switch (code) {
    case 8:
        mt_getconfig(id, reinterpret_cast<mt_config*>(buf));
        break;
    case 13:
        mt_getcardbuf(id, reinterpret_cast<mt_carddata*>(buf));
        break;
    case 29:
        mt_getkey(id, buf);
        break;
    case 45:
        mt_geteditstring(id, reinterpret_cast<char*>(buf));
        break;
    case 61:
        mt_getserial(id, &port, buf);
        break;
    case 68:
        mt_getconfigserial(id, reinterpret_cast<mt_serialconfig*>(buf));
        break;
    case 84:
        mt_getexconfig(id, reinterpret_cast<mt_exconfig*>(buf));
        break;
    default:
        break;
    }
    return 0;
}

mt_window fake_window{fake_post, fake_send, nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool host_set = (termlink::mt_sethost(&fake_window, 1, 2), true);
    (void)host_set;
    if (size > 60000) return 0;

    // A first byte below 0xF0 puts a valid identification (model = byte % 6)
    // in front, so most inputs reach the frame loop; otherwise raw bytes.
    std::vector<uint8_t> in;
    if (size > 0 && data[0] < 0xF0) in = {4, 0, 2, 0, 0, static_cast<uint8_t>(data[0] % 6)};
    if (size > 1) in.insert(in.end(), data + 1, data + size);

    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
    const int big = 1 << 20;
    setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    size_t off = 0;
    while (off < in.size()) {
        const ssize_t r = write(sv[1], in.data() + off, in.size() - off);
        if (r <= 0) break;
        off += static_cast<size_t>(r);
    }
    shutdown(sv[1], SHUT_WR);

    termlink::TerminalRef t;
    const int id = termlink::mt_placeterminal(sv[0], "127.0.0.1", &t);
    if (id != 0) termlink::mt_termthread(id, t);
    t.reset(); // the last reference: closes sv[0]
    close(sv[1]);
    return 0;
}
