// Windows starts no program with rights raised by a file's bits: the secure-execution flag is
// never set.
#pragma once

#define AT_SECURE 23
static inline unsigned long getauxval(unsigned long type) {
    (void)type;
    return 0;
}
