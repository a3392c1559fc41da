#include "base/failure.h"

namespace vox {

namespace {

struct ErrorRow {
  int code;
  const char* text;
};

// Every error code that the console, value text and text files raise.
constexpr ErrorRow kErrors[] = {
    {5, "Illegal function call"},    {6, "Overflow"},
    {11, "Division by zero"},        {13, "Type mismatch"},
    {52, "Bad file name or number"}, {53, "File not found"},
    {54, "Bad file mode"},           {55, "File already open"},
    {57, "Device I/O error"},        {61, "Disk full"},
    {62, "Input past end of file"},  {64, "Bad file name"},
    {67, "Too many files"},          {68, "Device unavailable"},
    {70, "Permission denied"},       {71, "Disk not ready"},
    {72, "Disk-media error"},        {75, "Path/File access error"},
    {76, "Path not found"},
};

int gLocation = 0;

}  // namespace

const char* Failure::what() const noexcept { return errorText(code_).data(); }

void fail(int code) { throw Failure(code); }

std::string_view errorText(int code) {
  for (const ErrorRow& row : kErrors)
    if (row.code == code) return row.text;
  return "Unknown error";
}

int location() { return gLocation; }
void setLocation(int number) { gLocation = number; }

}  // namespace vox
