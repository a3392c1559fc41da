// Faults planned on the host's calls, for tests.
//
// A test plans that the nth call of one kind from now fails with a host
// error (a full disk at the third write, a rename refused, a close that
// reports an I/O error), is interrupted once (EINTR, which the host layer
// makes again), or writes only part of its bytes. Each host's
// implementation asks takeFault at the start of each such call, before the
// host sees it; with nothing planned that is one test of a flag. So the
// program's answers to faults that a real host gives only to root, to a
// second user or on a special file system are tested on any host, as any
// user. Nothing of the program plans a fault.
#pragma once

#include <cstddef>

namespace vox {

/// The host calls that a fault can be planned on. An EINTR goes the way
/// of the host's own on Write and Cut (the call is made again) and on Close
/// (taken as done); on the others it is an error like any.
enum class HostCall {
  Write,          ///< writeAll and writeAt (host/file_system.h), each host write of them
  Cut,            ///< cutTo
  Sync,           ///< syncToDisk
  Close,          ///< closeChecked
  CreateUnnamed,  ///< createUnnamed (host/replace_steps.h)
  Link,           ///< linkIn
  Rename,         ///< renameOver
};

/// What a planned fault does to its call.
struct HostFault {
  HostCall call = HostCall::Write;  ///< the kind of call
  int nth = 1;                      ///< which call of that kind from now (1: the next)
  int error = 0;                    ///< the host error it fails with; 0 for a short write
  /// For a write without an error: the most bytes it writes (at least 1).
  std::size_t shortTo = 1;
};

/// Plan `fault`; faults planned on the same kind of call count together.
void planFault(const HostFault& fault);

/// Forget every planned fault, and the files unnumbered; the next calls
/// go to the host.
void clearFaults();

/// From now until clearFaults, the host reports no numbers for any file
/// (a volume serial number and a file index of 0), as some network shares
/// and file systems do on Windows, so that identity without them is tested
/// on any volume. Only the Windows host asks: POSIX hosts number files.
void planUnnumberedFiles();

/// For the host's implementations: true while planUnnumberedFiles holds.
bool filesUnnumbered();

/// For the host's implementations: the host error that this call of
/// `call` fails with, 0 for none. A short write sets `*shortTo` to the
/// most bytes it writes (and returns 0); otherwise `*shortTo` is left.
int takeFault(HostCall call, std::size_t* shortTo = nullptr);

}  // namespace vox
