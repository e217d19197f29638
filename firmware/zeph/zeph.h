/* The ZEPH monitor: answers memory requests from the VIMO panel over a byte stream (a UART).
   Portable C99, no allocation, no library beyond <stdint.h>/<stddef.h>: the application hands it
   every received byte and a function that sends one byte; the monitor answers each complete
   request at once.

   Frames (all numbers little-endian; CRC-16/MODBUS over the bytes before it, low byte first):
     request   "$" command payload "#" crc16
       "s"  handshake           no payload            -> "+$" tag[4] "#" crc
       "L"  buffer limits       no payload            -> "+$" u16 write_size u16 read_size "#" crc
       "M"  write memory        u32 address, u16 count, count bytes   -> "+$OK#" crc
       "m"  read memory         u32 address, u16 count                -> "+$" count bytes "#" crc
     negative answer  "-$E" code "#" crc16 of the five bytes before it (7 bytes)
   write_size and read_size are the largest request payloads the monitor takes: a memory request
   carries 6 bytes of address and count, so a panel moves at most size - 6 data bytes at a time. */
#ifndef ZEPH_H
#define ZEPH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Codes of a negative answer. */
enum zeph_error {
    ZEPH_ERROR_CRC = 0x01,     /* the request's CRC does not match */
    ZEPH_ERROR_COMMAND = 0x02, /* unknown command character */
    ZEPH_ERROR_ADDRESS = 0x03, /* the range is not in an allowed region (or wraps) */
    ZEPH_ERROR_COUNT = 0x04,   /* count 0, or more than the limits allow */
    ZEPH_ERROR_FRAME = 0x05,   /* no "#" where the frame must end */
    ZEPH_ERROR_ACCESS = 0x06   /* the memory callback refused the access */
};

/* A range of target memory the panel may read and, when writable, write. */
struct zeph_region {
    uint32_t start;
    uint32_t size;
    uint8_t writable;
};

/* Memory access of the application; return 0 on success, non-zero to answer ZEPH_ERROR_ACCESS.
   Left NULL, the monitor reads and writes the addresses directly (a microcontroller's memory). */
typedef int (*zeph_read_fn)(void* context, uint32_t address, uint8_t* out, uint16_t count);
typedef int (*zeph_write_fn)(void* context, uint32_t address, const uint8_t* bytes, uint16_t count);
/* Sends one byte (may block until the transmitter takes it). */
typedef void (*zeph_send_fn)(void* context, uint8_t byte);

struct zeph_config {
    char tag[4];                       /* identification tag of the handshake, e.g. "ZEPH" */
    uint16_t write_size;               /* limits answered to "L" (payload bytes, >= 7) */
    uint16_t read_size;                /* (>= 7) */
    const struct zeph_region* regions; /* allowed ranges; NULL with region_count 0 allows all */
    size_t region_count;
    zeph_read_fn read;
    zeph_write_fn write;
    zeph_send_fn send;
    void* context; /* handed to the three callbacks */
};

/* The monitor's state; the application owns it (static storage is usual). buffer holds one
   request: at least write_size + 5 bytes (frame overhead). */
struct zeph_monitor {
    const struct zeph_config* config;
    uint8_t* buffer;
    size_t capacity;
    size_t length;   /* bytes of the request being received */
    size_t expected; /* its full length once known, 0 before */
    uint16_t crc_table[256];
};

/* Prepares the monitor; 0 on success, -1 when the buffer is too small for write_size or a size is
   below 7. */
int zeph_init(struct zeph_monitor* monitor, const struct zeph_config* config, uint8_t* buffer,
              size_t capacity);

/* Takes one received byte; answers (through config->send) when it completes a request. Bytes
   outside a frame are ignored until the next "$". Safe to call from a receive interrupt when
   send may block there, or from the main loop with bytes queued by the interrupt. */
void zeph_receive(struct zeph_monitor* monitor, uint8_t byte);

/* Drops a partly received request (call after a pause in the stream, e.g. 50 ms of silence, so a
   lost byte never wedges the next request). */
void zeph_reset(struct zeph_monitor* monitor);

/* CRC-16/MODBUS of bytes with the monitor's table ("123456789" gives 0x4B37). */
uint16_t zeph_crc16(const struct zeph_monitor* monitor, const uint8_t* bytes, size_t count);

#ifdef __cplusplus
}
#endif

#endif
