/*
 * termlink: server for networked micro-terminals.
 *
 * The library listens on TCP port 6550 (every local IPv4 address, backlog 10,
 * SO_REUSEADDR), accepts terminals on its own accept thread, runs one receive
 * thread per terminal and tells a host window of connections and terminal
 * events by window messages. The host drives each terminal through the mt_
 * functions below, naming it by its id (1 to 254).
 *
 * Calling convention: plain C (cdecl, C linkage, undecorated names); Linux has
 * no stdcall. Every function may be called from any host thread.
 *
 * Results of the functions that send a command to a terminal:
 *   payload + 4  the frame went out whole;
 *   0            the id is negative or above 254, no terminal holds it, or a
 *                required pointer argument is null;
 *   -1           the terminal's model lacks the feature (nothing is sent; a
 *                model not known yet counts as any other model, see Terminal
 *                models below) or
 *                the write failed (possibly after part of the frame went out);
 *   -2           another sender kept the connection busy for 10,000 ms.
 * Getters give 1 when they copied data not fetched before, 0 when there was
 * none (or the id is invalid, or the buffer pointer is null), -1 where noted
 * for a feature the model lacks. Feature queries give 1, 0, or -1 for an
 * invalid or empty id.
 *
 * Window messages (numbers chosen by the host in mt_startserver):
 *   connmsg, posted, when a terminal connected:
 *       wParam = its IPv4 address, network byte order; lParam = id << 16 | 1
 *   connmsg, posted, when a terminal's connection ended:
 *       wParam = the same address;                     lParam = id << 16 | 0
 *   datamsg, sent (the receive thread waits for the handler), per event:
 *       wParam = the received code;                    lParam = value << 16 | id
 * lParam is a 32-bit value zero-extended to intptr_t: take the words with
 * (lParam >> 16) & 0xFFFF and lParam & 0xFFFF. The identification request
 * (code 3) is sent as the connection is accepted, before the connect message
 * is posted, so it is the first frame a terminal receives even when the host
 * sends commands from its connect handler. A terminal's connect message is
 * posted before its receive thread starts and its disconnect message after
 * its id is free again, so a disconnect never precedes its connect; a window
 * that handles sent messages ahead of posted ones may see a terminal's first
 * event before its connect message. The acknowledgement of an event
 * (codes 14, 30, 46, 62) leaves only after the handler has returned.
 *
 * Terminal models: the model is the high byte of the type word that the
 * terminal sends in answer to the identification request. Until that answer
 * arrives (the connect message usually comes first) the model is unknown and
 * counts as "any other model": it has the beeper, serial port 0, the card
 * reader and the printer. A model-specific command sent from the connect
 * handler (the beeper of a model-1 terminal, say) is therefore sent, not
 * refused, and the feature queries answer for "any other model" until then.
 *
 * Behaviour a host should know:
 *   - A connection accepted while all 254 ids are taken is closed; accepting
 *     goes on.
 *   - Received frames are read whole even when they arrive in pieces. The
 *     15 s limit applies to each piece, not to the whole frame: once a frame
 *     has started, a wait of 15 s without a further byte ends the connection,
 *     while a frame that trickles in with shorter gaps is accepted however
 *     long it takes in all. A frame whose payload is longer than 512 bytes
 *     ends that connection. A frame with a code the library does not know is
 *     skipped. A record (configuration, card data, edit string, serial input
 *     or configuration, key) whose payload is shorter than the record is
 *     skipped without an event.
 *   - mt_finishserver waits for every receive thread, so each terminal record
 *     is freed exactly once and never used afterwards. It must not be called
 *     from inside the handler of a datamsg (the sending thread waits for that
 *     handler); call it from the window loop or any other thread.
 *   - mt_getconfigserial reports fresh data once per received serial
 *     configuration, like the other getters.
 */
#ifndef TERMLINK_TERMLINK_H
#define TERMLINK_TERMLINK_H

#include <stdint.h>

#if defined(TERMLINK_BUILDING)
#define MT_API __attribute__((visibility("default")))
#else
#define MT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Host window. The library reaches the host only through these three
 * functions; termlink/hostwin provides windows of this kind for Linux hosts.
 * The window must outlive the server (from mt_startserver to the return of
 * mt_finishserver).
 */
typedef struct mt_window mt_window;
struct mt_window {
    /* Queues the message for the window's thread and returns at once;
     * nonzero when the message was queued. */
    int (*post)(mt_window* self, uint32_t msg, uintptr_t wparam, intptr_t lparam);
    /* Returns after the window's thread has handled the message, with the
     * handler's result (0 when the window can no longer handle messages). */
    intptr_t (*send)(mt_window* self, uint32_t msg, uintptr_t wparam, intptr_t lparam);
    /* Called by mt_finishserver while it waits for the receive threads: on the
     * window's own thread it handles the messages that other threads are
     * waiting on in send; on any other thread it does nothing. May be null. */
    void (*handle_sent)(mt_window* self);
};
typedef mt_window* mt_hwnd;

#pragma pack(push, 1)
/* Terminal configuration (codes 5 and 8): relayed as-is. */
typedef struct mt_config {
    uint32_t word[4];
} mt_config;
/* Serial port configuration (codes 65 and 68): relayed as-is; its first byte
 * (the low byte of word[0]) names the serial port. */
typedef struct mt_serialconfig {
    uint32_t word[3];
} mt_serialconfig;
/* Extended configuration (codes 81 and 84): relayed as-is. */
typedef struct mt_exconfig {
    uint32_t word[6];
} mt_exconfig;
/* Data read by the card reader (code 13): relayed as-is. */
typedef struct mt_carddata {
    uint8_t data[132];
} mt_carddata;
#pragma pack(pop)

/* ---- Life cycle and addresses ---- */

/* Starts the server: listens on TCP port 6550 and starts the accept thread.
 * hwnd receives connmsg and datamsg (null: no messages). Gives 1 when the
 * server listens, 0 when it could not listen or is already running. */
MT_API int mt_startserver(mt_hwnd hwnd, uint32_t connmsg, uint32_t datamsg);
/* Stops the server: closes the listening socket and every connection, waits
 * for the accept thread and every receive thread (each posts its disconnect
 * message) and empties every slot. Gives 0, or -1 when no server runs. */
MT_API int mt_finishserver(void);
/* The library version: 20. */
MT_API uint8_t mt_version(void);
/* Fills list[i] with the IPv4 address (network byte order) of the terminal
 * with id i, 0 where there is none; list[0] is always 0. list must hold 255
 * elements. Gives list. */
MT_API uint32_t* mt_connectlist(uint32_t* list);
/* The terminal's address as dotted text; null when no terminal holds id.
 * The text is a copy kept per calling thread and id: it stays valid (also after
 * the terminal left) until the next mt_ipfromid for the same id on the same
 * thread. */
MT_API const char* mt_ipfromid(int id);
/* Writes the first IPv4 address of this computer's host name, dotted, into
 * buf (at least 16 bytes). Gives buf; null (buf holds "") when the host name
 * or its address cannot be read. */
MT_API char* mt_gethostip(char* buf);
/* Dotted text of an address in network byte order, in a per-thread buffer
 * valid until the next conversion on the same thread. */
MT_API char* mt_inet_ntoa(uint32_t addr);
/* As mt_inet_ntoa for an address in host byte order. */
MT_API char* mt_inet_ntoa_inv(uint32_t addr);
/* The address of dotted text in network byte order; 0xFFFFFFFF when the text
 * (or a null pointer) is no address. */
MT_API uint32_t mt_inet_addr(const char* text);
/* As mt_inet_addr, in host byte order. */
MT_API uint32_t mt_inet_addr_inv(const char* text);

/* ---- Display and edit field (every model) ---- */

/* Code 51: text in a 41-byte field: at most 41 characters, zero-padded, no
 * terminator when it fills the field. A null text sends an empty field. */
MT_API int mt_dispstr(int id, const char* text);
/* Code 53: one character byte (low byte of ch). */
MT_API int mt_dispch(int id, int ch);
/* Code 55: clears a line (low byte of line). */
MT_API int mt_dispclrln(int id, int line);
/* Code 41: moves the cursor; x and y one byte each. */
MT_API int mt_gotoxy(int id, int x, int y);
/* Code 43: moves the cursor relative to the reference; x and y one byte each. */
MT_API int mt_gotoxyref(int id, int x, int y);
/* Code 33. */
MT_API int mt_backspace(int id);
/* Code 35. */
MT_API int mt_carret(int id);
/* Code 37. */
MT_API int mt_linefeed(int id);
/* Code 39. */
MT_API int mt_formfeed(int id);
/* Code 47: the 41 bytes at text (zeros for a null text), then value1 and
 * value2, 32 bits each (49 bytes). */
MT_API int mt_seteditstring(int id, const char* text, int32_t value1, int32_t value2);
/* Code 49: asks for the edit string; it arrives as event 45. */
MT_API int mt_reqeditstring(int id);
/* Getter: copies the last edit string received (41 bytes) into buf. */
MT_API int mt_geteditstring(int id, char* buf);

/* ---- Keyboard and beeper ---- */

/* Code 15 with a 32-bit value. */
MT_API int mt_setenablekey(int id, int32_t value);
/* Code 17; the answer arrives as event 18. */
MT_API int mt_getenablekey(int id);
/* Code 21 with a 32-bit value. */
MT_API int mt_setcapslock(int id, int32_t value);
/* Code 23; the answer arrives as event 24. */
MT_API int mt_getcapslock(int id);
/* Code 25 with a 32-bit value. */
MT_API int mt_setnumlock(int id, int32_t value);
/* Code 27; the answer arrives as event 28. */
MT_API int mt_getnumlock(int id);
/* Code 31 with the 512-byte keyboard table at table (zeros for null). */
MT_API int mt_programkbd(int id, const void* table);
/* Code 19. */
MT_API int mt_reset(int id);
/* Takes the oldest waiting key (the queue holds up to 255; later keys are
 * dropped) into *key. 1 with a key, 0 without. */
MT_API int mt_getkey(int id, uint8_t* key);
/* Feature query: 0 on model 1, else 1. */
MT_API int mt_beepsupport(int id);
/* Code 93 with a 32-bit value; -1 on model 1. */
MT_API int mt_setbeep(int id, int32_t value);
/* Code 95 with a 32-bit value; -1 on model 1. */
MT_API int mt_setbeepkey(int id, int32_t value);

/* ---- Serial ports (0 to 3; model 1: 0 and 1; 3: 0 to 3; 4: 0 to 2; others: 0).
 * Commands check and send the low byte of port. ---- */

/* Feature query for port (0 to 3); any other port number gives 0. */
MT_API int mt_sersupport(int id, int port);
/* Code 57: port byte and a 32-bit value (5 bytes); -1 for a port the model lacks. */
MT_API int mt_setenableserial(int id, int port, int32_t value);
/* Code 59: port byte; the answer arrives as event 60. -1 for a port the model lacks. */
MT_API int mt_getenableserial(int id, int port);
/* Code 63: port byte, the 256 bytes at data (zeros for null), low byte of
 * length (258 bytes). -1 for a port the model lacks. */
MT_API int mt_sendbinserial(int id, int port, const void* data, int length);
/* Pops the newest serial-input block (up to 16 are held; later ones are
 * dropped): its bytes into data (256 bytes), its port (always 0) into *port.
 * Gives the block's length; 0 when none is held. */
MT_API int mt_getserial(int id, int32_t* port, void* data);
/* Code 67: port byte; the answer (code 68) is stored. -1 for a port the model lacks. */
MT_API int mt_reqconfigserial(int id, int port);
/* Code 65 with the 12 bytes of *config; the port checked is its first byte.
 * -1 for a port the model lacks; 0 for a null config. */
MT_API int mt_sendconfigserial(int id, const mt_serialconfig* config);
/* Getter: copies the serial configuration last received (code 68). */
MT_API int mt_getconfigserial(int id, mt_serialconfig* config);
/* Code 97: port byte, low byte of byteval, 32-bit value (6 bytes). -1 for a
 * port the model lacks. */
MT_API int mt_settermserial(int id, int port, int byteval, int32_t value);

/* ---- Configuration ---- */

/* Code 7; the answer (code 8) is stored and reported as event 8. */
MT_API int mt_reqconfig(int id);
/* Getter: copies the configuration last received. */
MT_API int mt_getconfig(int id, mt_config* config);
/* Code 5 with the 16 bytes of *config; 0 for a null config. */
MT_API int mt_sendconfig(int id, const mt_config* config);
/* Code 83; the answer (code 84) is stored and reported as event 84. */
MT_API int mt_reqexconfig(int id);
/* Getter: copies the extended configuration last received. */
MT_API int mt_getexconfig(int id, mt_exconfig* config);
/* Code 81 with the 24 bytes of *config; 0 for a null config. */
MT_API int mt_sendexconfig(int id, const mt_exconfig* config);

/* ---- Card reader (not on models 2 and 4) and printer (not on 2, 3, 4) ---- */

/* Feature query: 0 on models 2 and 4, else 1. */
MT_API int mt_cardsupport(int id);
/* Code 9 with a 32-bit value; -1 without a card reader. */
MT_API int mt_sendsetcard(int id, int32_t value);
/* Code 11; the answer arrives as event 12, card data as event 13. -1 without
 * a card reader. */
MT_API int mt_reqgetcard(int id);
/* Getter: copies the card data last received; -1 without a card reader. */
MT_API int mt_getcardbuf(int id, mt_carddata* card);
/* Code 69; -1 without a printer. */
MT_API int mt_sendinitprn(int id);
/* Code 71; the answer arrives as event 72. -1 without a printer. */
MT_API int mt_reqgetstatusprn(int id);
/* Code 73: the first 255 bytes at data (data must hold 255 readable bytes;
 * zeros for null) and the low byte of length (256 bytes). -1 without a printer. */
MT_API int mt_sendbinprn(int id, const void* data, int length);

/* ---- Maintenance ---- */

/* Code 89 with the guard bytes D8 B1 27 4E; the terminal answers 89. */
MT_API int mt_restart(int id);
/* Code 91; the terminal answers 91. */
MT_API int mt_ftpmode(int id);
/* Code 1, the keep-alive probe; the answer arrives as event 2. */
MT_API int mt_sendlive(int id);

#ifdef __cplusplus
}
#endif

#endif
