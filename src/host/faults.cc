#include "host/faults.h"

#include <vector>

namespace vox {

namespace {

/// A fault still to come: `left` calls of its kind before it.
struct Planned {
  HostFault fault;
  int left;
};

std::vector<Planned>& planned() {
  static std::vector<Planned> faults;
  return faults;
}

/// Set while a fault is planned, so that a call with none planned tests
/// one flag only (writeAll runs in signal handlers too: no allocation).
bool gAnyPlanned = false;

bool gUnnumbered = false;

}  // namespace

void planFault(const HostFault& fault) {
  planned().push_back({fault, fault.nth < 1 ? 1 : fault.nth});
  gAnyPlanned = true;
}

void clearFaults() {
  planned().clear();
  gAnyPlanned = false;
  gUnnumbered = false;
}

void planUnnumberedFiles() { gUnnumbered = true; }

bool filesUnnumbered() { return gUnnumbered; }

int takeFault(HostCall call, std::size_t* shortTo) {
  if (!gAnyPlanned) return 0;
  std::vector<Planned>& faults = planned();
  int error = 0;
  for (auto it = faults.begin(); it != faults.end();) {
    if (it->fault.call != call || --it->left > 0) {
      ++it;
      continue;
    }
    const HostFault fault = it->fault;
    it = faults.erase(it);
    if (fault.error != 0) {
      error = fault.error;
    } else if (shortTo != nullptr) {
      *shortTo = fault.shortTo < 1 ? 1 : fault.shortTo;
    }
  }
  gAnyPlanned = !faults.empty();
  return error;
}

}  // namespace vox
