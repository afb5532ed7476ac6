// Program name and the one way every message reaches the user.
#ifndef COMMON_REPORT_H
#define COMMON_REPORT_H

// The part of path after its last '/', and of that the part after its last '\'.
const char* base_name(const char* path);

// Sets the name shown before each message; the drivers call it first.
void set_program_name(const char* name);
const char* program_name();

// Writes "\n<name>: <message>\a\n" to standard error and returns -1, the drivers' exit status.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
int report_error(const char* format, ...);

// The message for a fault that a program's table has no text for: the input's name, then the
// fault's name (fault_name in common/fault.h).
constexpr const char* unexpected_fault = "``%s'' unexpected fault: %s!";

#endif
