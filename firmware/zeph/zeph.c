/* The ZEPH monitor: a receive state machine that parses each request by its length (data bytes
   may be "#" or "$", so the end is never searched for) and answers it through the send callback.
   See zeph.h for the frames and README.md for hooking it to a UART. */
#include "zeph.h"

#define ZEPH_START '$'
#define ZEPH_END '#'
#define ZEPH_POSITIVE '+'
#define ZEPH_NEGATIVE '-'

/* "$" command "#" crc: the bytes of a request around its payload. */
#define ZEPH_FRAME_OVERHEAD 5u
/* "$" "M"/"m" u32 address u16 count. */
#define ZEPH_MEMORY_HEADER 8u
/* Address and count of a memory request: a limit less these is the data a request may carry. */
#define ZEPH_MEMORY_FIELDS 6u
#define ZEPH_SMALLEST_SIZE 7u

static uint16_t crc_step(const struct zeph_monitor* monitor, uint16_t crc, uint8_t byte) {
    return (uint16_t)((crc >> 8) ^ monitor->crc_table[(crc ^ byte) & 0xFFu]);
}

static uint16_t get_u16(const uint8_t* bytes) {
    return (uint16_t)(bytes[0] | (bytes[1] << 8));
}

static uint32_t get_u32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

static void put_u16(uint8_t* bytes, uint16_t value) {
    bytes[0] = (uint8_t)(value & 0xFFu);
    bytes[1] = (uint8_t)(value >> 8);
}

/* Sends one byte of an answer and folds it into the answer's CRC. */
static void emit(const struct zeph_monitor* monitor, uint16_t* crc, uint8_t byte) {
    *crc = crc_step(monitor, *crc, byte);
    monitor->config->send(monitor->config->context, byte);
}

/* Ends an answer: "#" and the CRC of everything sent, low byte first. */
static void emit_end(const struct zeph_monitor* monitor, uint16_t crc) {
    const struct zeph_config* config = monitor->config;
    crc = crc_step(monitor, crc, ZEPH_END);
    config->send(config->context, ZEPH_END);
    config->send(config->context, (uint8_t)(crc & 0xFFu));
    config->send(config->context, (uint8_t)(crc >> 8));
}

static uint16_t emit_start(const struct zeph_monitor* monitor) {
    uint16_t crc = 0xFFFFu;
    emit(monitor, &crc, ZEPH_POSITIVE);
    emit(monitor, &crc, ZEPH_START);
    return crc;
}

static void answer_error(const struct zeph_monitor* monitor, enum zeph_error code) {
    uint16_t crc = 0xFFFFu;
    emit(monitor, &crc, ZEPH_NEGATIVE);
    emit(monitor, &crc, ZEPH_START);
    emit(monitor, &crc, 'E');
    emit(monitor, &crc, (uint8_t)code);
    emit_end(monitor, crc);
}

static void answer_bytes(const struct zeph_monitor* monitor, const uint8_t* bytes, size_t count) {
    uint16_t crc = emit_start(monitor);
    size_t i;
    for (i = 0; i < count; ++i) {
        emit(monitor, &crc, bytes[i]);
    }
    emit_end(monitor, crc);
}

/* Whether [address, address + count) lies inside one region (a writable one when writing).
   count is at least 1. */
static int range_allowed(const struct zeph_config* config, uint32_t address, uint16_t count,
                         int writing) {
    size_t i;
    if ((uint32_t)(count - 1u) > 0xFFFFFFFFu - address) {
        return 0; /* wraps past the top of the address space */
    }
    if (config->region_count == 0) {
        return 1;
    }
    for (i = 0; i < config->region_count; ++i) {
        const struct zeph_region* region = &config->regions[i];
        uint32_t offset;
        if (writing && !region->writable) {
            continue;
        }
        if (address < region->start) {
            continue;
        }
        offset = address - region->start;
        /* Written so that no sum can overflow. */
        if (offset < region->size && count <= region->size - offset) {
            return 1;
        }
    }
    return 0;
}

static void write_memory(struct zeph_monitor* monitor, uint32_t address, uint16_t count) {
    const struct zeph_config* config = monitor->config;
    const uint8_t* data = monitor->buffer + ZEPH_MEMORY_HEADER;
    if (config->write != NULL) {
        if (config->write(config->context, address, data, count) != 0) {
            answer_error(monitor, ZEPH_ERROR_ACCESS);
            return;
        }
    } else {
        volatile uint8_t* to = (volatile uint8_t*)(uintptr_t)address;
        uint16_t i;
        for (i = 0; i < count; ++i) {
            to[i] = data[i];
        }
    }
    {
        static const uint8_t ok[2] = {'O', 'K'};
        answer_bytes(monitor, ok, sizeof ok);
    }
}

/* Reads through the callback in pieces of the request buffer. The first piece is read before
   anything is sent, so a refused read of a range that fits the buffer answers
   ZEPH_ERROR_ACCESS; a refusal of a later piece can only spoil the answer already on its way:
   it is sent to its full length with a wrong CRC, so the panel rejects it and the stream stays
   in step. */
static void read_through_callback(struct zeph_monitor* monitor, uint32_t address, uint16_t count) {
    const struct zeph_config* config = monitor->config;
    uint8_t* piece = monitor->buffer;
    size_t done = 0;
    size_t size = count < monitor->capacity ? count : monitor->capacity;
    uint16_t crc;
    int failed = 0;
    if (config->read(config->context, address, piece, (uint16_t)size) != 0) {
        answer_error(monitor, ZEPH_ERROR_ACCESS);
        return;
    }
    crc = emit_start(monitor);
    for (;;) {
        size_t i;
        for (i = 0; i < size; ++i) {
            emit(monitor, &crc, failed ? 0u : piece[i]);
        }
        done += size;
        if (done == count) {
            break;
        }
        size = count - done < monitor->capacity ? count - done : monitor->capacity;
        if (!failed &&
            config->read(config->context, address + (uint32_t)done, piece, (uint16_t)size) != 0) {
            failed = 1;
        }
    }
    emit_end(monitor, failed ? (uint16_t)~crc : crc);
}

static void read_memory(struct zeph_monitor* monitor, uint32_t address, uint16_t count) {
    if (monitor->config->read != NULL) {
        read_through_callback(monitor, address, count);
    } else {
        const volatile uint8_t* from = (const volatile uint8_t*)(uintptr_t)address;
        uint16_t crc = emit_start(monitor);
        uint16_t i;
        for (i = 0; i < count; ++i) {
            emit(monitor, &crc, from[i]);
        }
        emit_end(monitor, crc);
    }
}

static void answer_memory(struct zeph_monitor* monitor, int writing) {
    const struct zeph_config* config = monitor->config;
    const uint32_t address = get_u32(monitor->buffer + 2);
    const uint16_t count = get_u16(monitor->buffer + 6);
    const uint16_t size = writing ? config->write_size : config->read_size;
    if (count == 0 || count > size - ZEPH_MEMORY_FIELDS) {
        answer_error(monitor, ZEPH_ERROR_COUNT);
    } else if (!range_allowed(config, address, count, writing)) {
        answer_error(monitor, ZEPH_ERROR_ADDRESS);
    } else if (writing) {
        write_memory(monitor, address, count);
    } else {
        read_memory(monitor, address, count);
    }
}

/* Answers a complete request whose terminator, CRC over the bytes up to the terminator, and
   received CRC are given. */
static void answer_request(struct zeph_monitor* monitor, uint8_t end, uint16_t computed,
                           uint16_t received) {
    const struct zeph_config* config = monitor->config;
    if (end != ZEPH_END) {
        answer_error(monitor, ZEPH_ERROR_FRAME);
        return;
    }
    if (computed != received) {
        answer_error(monitor, ZEPH_ERROR_CRC);
        return;
    }
    switch (monitor->buffer[1]) {
        case 's':
            answer_bytes(monitor, (const uint8_t*)config->tag, sizeof config->tag);
            break;
        case 'L': {
            uint8_t limits[4];
            put_u16(limits, config->write_size);
            put_u16(limits + 2, config->read_size);
            answer_bytes(monitor, limits, sizeof limits);
            break;
        }
        case 'M':
            answer_memory(monitor, 1);
            break;
        default: /* 'm' */
            answer_memory(monitor, 0);
            break;
    }
}

/* A write request too long for the buffer (its count is out of range, which answer_memory then
   reports) is counted through to its end without keeping its data, so the stream stays in step.
   Its header stays in the buffer; bytes 8-9 keep the running CRC, 10 the terminator and 11 the
   CRC's low byte (the buffer holds at least 12 bytes, and such a request is longer). */
static void receive_skipped(struct zeph_monitor* monitor, uint8_t byte) {
    uint8_t* buffer = monitor->buffer;
    const size_t index = monitor->length;
    uint16_t crc = get_u16(buffer + 8);
    monitor->length = index + 1;
    if (index <= monitor->expected - 3) {
        crc = crc_step(monitor, crc, byte);
        put_u16(buffer + 8, crc);
        if (index == monitor->expected - 3) {
            buffer[10] = byte;
        }
    } else if (index == monitor->expected - 2) {
        buffer[11] = byte;
    } else {
        answer_request(monitor, buffer[10], crc, (uint16_t)(buffer[11] | (byte << 8)));
        zeph_reset(monitor);
    }
}

int zeph_init(struct zeph_monitor* monitor, const struct zeph_config* config, uint8_t* buffer,
              size_t capacity) {
    unsigned n;
    if (monitor == NULL || config == NULL || buffer == NULL || config->send == NULL) {
        return -1;
    }
    if (config->write_size < ZEPH_SMALLEST_SIZE || config->read_size < ZEPH_SMALLEST_SIZE) {
        return -1;
    }
    if (capacity < (size_t)config->write_size + ZEPH_FRAME_OVERHEAD) {
        return -1;
    }
    if (config->region_count != 0 && config->regions == NULL) {
        return -1;
    }
    for (n = 0; n < 256u; ++n) {
        uint16_t value = (uint16_t)n;
        unsigned bit;
        for (bit = 0; bit < 8u; ++bit) {
            value = (value & 1u) != 0 ? (uint16_t)((value >> 1) ^ 0xA001u) : (uint16_t)(value >> 1);
        }
        monitor->crc_table[n] = value;
    }
    monitor->config = config;
    monitor->buffer = buffer;
    monitor->capacity = capacity;
    zeph_reset(monitor);
    return 0;
}

void zeph_reset(struct zeph_monitor* monitor) {
    monitor->length = 0;
    monitor->expected = 0;
}

uint16_t zeph_crc16(const struct zeph_monitor* monitor, const uint8_t* bytes, size_t count) {
    uint16_t crc = 0xFFFFu;
    size_t i;
    for (i = 0; i < count; ++i) {
        crc = crc_step(monitor, crc, bytes[i]);
    }
    return crc;
}

void zeph_receive(struct zeph_monitor* monitor, uint8_t byte) {
    uint8_t* buffer = monitor->buffer;
    if (monitor->expected > monitor->capacity) {
        receive_skipped(monitor, byte);
        return;
    }
    if (monitor->length == 0) {
        if (byte == ZEPH_START) {
            buffer[0] = byte;
            monitor->length = 1;
        }
        return; /* noise between frames */
    }
    buffer[monitor->length++] = byte;
    if (monitor->length == 2) {
        switch (byte) {
            case 's':
            case 'L':
                monitor->expected = ZEPH_FRAME_OVERHEAD;
                break;
            case 'm':
                monitor->expected = ZEPH_MEMORY_HEADER + 3u;
                break;
            case 'M':
                break; /* its length is known with the count */
            default:
                answer_error(monitor, ZEPH_ERROR_COMMAND);
                zeph_reset(monitor);
                if (byte == ZEPH_START) {
                    /* The start of the next request. */
                    buffer[0] = byte;
                    monitor->length = 1;
                }
                return;
        }
        return;
    }
    if (monitor->expected == 0) {
        /* A write request: its length is known once the header is in. */
        if (monitor->length == ZEPH_MEMORY_HEADER) {
            monitor->expected = ZEPH_MEMORY_HEADER + 3u + get_u16(buffer + 6);
            if (monitor->expected > monitor->capacity) {
                put_u16(buffer + 8, zeph_crc16(monitor, buffer, ZEPH_MEMORY_HEADER));
            }
        }
        return;
    }
    if (monitor->length == monitor->expected) {
        const size_t end = monitor->expected - 3;
        answer_request(monitor, buffer[end], zeph_crc16(monitor, buffer, end + 1),
                       get_u16(buffer + end + 1));
        zeph_reset(monitor);
    }
}
