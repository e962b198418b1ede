#pragma once
// The instrument-library calls the program uses, with the usual SICL names and
// meanings, implemented over our own transports. The interface name in front
// of the comma of an address picks the transport (see address.h):
//
//   sim0,17                  in-process simulated analyzer
//   127.0.0.1:5025,17        raw TCP socket (the address after the comma is not used)
//   lan[host]:gpib0,17       VXI-11 LAN/GPIB gateway (portmapper on host)
//   lan[host:port]:gpib0,17  VXI-11 core channel at a known port
//   adapter[host]:1234,17    "++" GPIB-Ethernet adapter (port 1234 when left out)
//   gpib0,17                 linux-gpib board 0, when libgpib.so.0 is installed
//
// Every call returns 0 on success or a positive status that igeterrstr()
// describes. A time-out set with itimeout() bounds every later read, write
// and clear of that session; a session starts with kDefaultTimeoutMs.

#include <atomic>
#include <cstddef>

using INST = int;

enum SiclStatus : int {
    I_ERR_NOERROR = 0,
    I_ERR_SYNTAX = 1,    // the address text cannot be read
    I_ERR_BADADDR = 4,   // the address does not fit the interface
    I_ERR_BADID = 5,     // no open session with this id
    I_ERR_PARAM = 6,     // an argument is out of range
    I_ERR_NOCONN = 7,    // the connection to the device was lost
    I_ERR_NOTSUPP = 9,   // the transport cannot do this
    I_ERR_NOINTF = 11,   // no such interface (or its library is not installed)
    I_ERR_BADFMT = 14,   // format string not supported
    I_ERR_DATA = 15,     // reply data did not match the format, or ended early
    I_ERR_OVERFLOW = 16, // a reply item was longer than any valid one
    I_ERR_TIMEOUT = 17,  // the time-out expired
    I_ERR_IO = 18,       // the transport or the device reported an I/O error
    I_ERR_NODEV = 21,    // no device answers at the address
    I_ERR_ABORTED = 22,  // the operation was stopped (see sicl::StopFlagScope)
};

// Reasons why iread stopped (bits).
enum : int { I_TERM_MAXCNT = 1, I_TERM_END = 2, I_TERM_CHR = 4 };

constexpr int kDefaultTimeoutMs = 5000;
constexpr int kSiclVersion = 4; // what iversion reports
constexpr int kImplementationVersion = 1;

// Opens a device session; 0 when the address cannot be reached.
INST iopen(const char* address);
int iclose(INST id);
// Sends datalen bytes; endi non-zero sets the END indicator with the last byte.
int iwrite(INST id, const char* buf, unsigned long datalen, int endi, unsigned long* actualcnt);
// Reads up to bufsize bytes, ending at the device's END indicator or a line
// feed (which is kept). reason gets I_TERM_* bits.
int iread(INST id, char* buf, unsigned long bufsize, int* reason, unsigned long* actualcnt);
// Reads one comma-separated list of reals: the only format is "%,Nlf" (N
// doubles into list). Stops early, with I_ERR_DATA, at the end of the reply or
// at an item that is not a number; values not read stay as they were. The rest
// of the reply is dropped so the next query starts clean.
int iscanf(INST id, const char* format, double* list);
// Milliseconds; 0 means wait without limit.
int itimeout(INST id, long tval);
int iclear(INST id);
const char* igeterrstr(int error);
int iversion(int* siclversion, int* implversion);

namespace sicl {
// While it lives, every read, write, clear and open made on this thread ends
// early, with I_ERR_ABORTED, once *flag becomes true (within about 20 ms).
// A reply whose read was stopped is treated as one whose read timed out: on
// links where it can still arrive it is dropped when it comes. A null flag
// makes the thread's calls unstoppable again (for what must go out after a stop).
class StopFlagScope {
  public:
    explicit StopFlagScope(const std::atomic<bool>* flag);
    ~StopFlagScope();
    StopFlagScope(const StopFlagScope&) = delete;
    StopFlagScope& operator=(const StopFlagScope&) = delete;

  private:
    const std::atomic<bool>* previous_;
};

// While it lives, the first read, write, scan or clear on this thread that
// times out ends the thread's exchange with its devices: every later read,
// write, scan and clear made on this thread under it fails at once with the
// same status, so that a device that stopped answering is not waited for
// again and again. Status() tells that status (0 while none timed out).
class TimeoutEndsScope {
  public:
    TimeoutEndsScope();
    ~TimeoutEndsScope();
    TimeoutEndsScope(const TimeoutEndsScope&) = delete;
    TimeoutEndsScope& operator=(const TimeoutEndsScope&) = delete;
    int Status() const { return status_; }

  private:
    friend void NoteTimeout(int status);
    int status_ = 0;
    TimeoutEndsScope* previous_;
};

// While it lives, every read, write, scan and clear made on this thread ends
// after at most ms, whatever the session's time-out (for the last words to a
// device after a stop or a time-out).
class TimeoutCapScope {
  public:
    explicit TimeoutCapScope(long ms);
    ~TimeoutCapScope();
    TimeoutCapScope(const TimeoutCapScope&) = delete;
    TimeoutCapScope& operator=(const TimeoutCapScope&) = delete;

  private:
    long previous_;
};

// Caps every session's time-out at ms (0: no cap), so that tests of the
// program's 30 s waits end quickly. Not for use by the program itself.
void SetTimeoutLimit(long ms);
} // namespace sicl
