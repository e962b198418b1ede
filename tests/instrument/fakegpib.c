/* A stand-in for libgpib.so.0 with the calls the gpib transport uses: one
   device at primary address 17 on board 0 that answers every query with a
   fixed line, and reports nobody listening at other addresses. */
#include <string.h>

#define ERR 0x8000
#define TIMO 0x4000
#define END 0x2000
#define CMPL 0x0100

static long count;
static int error;
static int pending;   /* a query was written */
static int timeout_code = -1;
static int online[8];

int ibdev(int board, int pad, int sad, int timo, int eot, int eos) {
    (void)sad; (void)eot; (void)eos;
    if (board != 0 || pad < 0 || pad > 30)
        return -1;
    timeout_code = timo;
    online[pad % 8] = 1;
    return pad;
}

int ibln(int ud, int pad, int sad, short* found) {
    (void)ud; (void)sad;
    *found = pad == 17;
    return CMPL;
}

int ibwrt(int ud, const void* buf, long n) {
    (void)ud;
    pending = n > 2 && memchr(buf, '?', (size_t)n) != 0;
    count = n;
    return CMPL;
}

int ibrd(int ud, void* buf, long n) {
    static const char reply[] = "+4.0000E+01\n";
    (void)ud;
    if (!pending) {
        count = 0;
        error = 6; /* EABO */
        return ERR | TIMO;
    }
    pending = 0;
    count = (long)sizeof reply - 1 < n ? (long)sizeof reply - 1 : n;
    memcpy(buf, reply, (size_t)count);
    return CMPL | END;
}

int ibtmo(int ud, int v) { (void)ud; timeout_code = v; return CMPL; }
int ibclr(int ud) { (void)ud; pending = 0; return CMPL; }
int ibonl(int ud, int v) { online[ud % 8] = v; return CMPL; }
long ThreadIbcntl(void) { return count; }
int ThreadIberr(void) { return error; }

/* for the test */
int FakeGpibTimeoutCode(void) { return timeout_code; }
