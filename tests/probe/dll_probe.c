/* A shared library for the tests of the DLL words: each function shows what
   it received, returns what a test needs, or faults on purpose. Built
   without sanitizers, as a foreign library is. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static char shown[512];

/* The arguments in order, as one text. */
const char* probe_show(uint32_t number, const char* first, const char* second, uint32_t last) {
  snprintf(shown, sizeof shown, "%u|%s|%s|%u", number, first, second, last);
  return shown;
}

/* The 32 bits received, back unchanged. */
uint32_t probe_bits(uint32_t x) { return x; }

/* Untyped words pass every argument as a text: their lengths, each times
   its place (1, 10, 100, ...), so order shows too. */
int probe_lengths(const char* a, const char* b, const char* c, const char* d, const char* e) {
  const char* all[] = {a, b, c, d, e};
  int sum = 0, weight = 1;
  for (int i = 0; i < 5; ++i, weight *= 10)
    if (all[i]) sum += (int)strlen(all[i]) * weight;
  return sum;
}

/* The text made upper-case where it lies, and returned. */
char* probe_upper(char* text) {
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
  return text;
}

/* Fills `count` bytes of the buffer with a, b, c, ... */
void probe_fill(char* buffer, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) buffer[i] = (char)('a' + i % 26);
}

const char* probe_null_text(void) { return NULL; }

/* An address no mapping covers. */
const char* probe_bad_text(void) { return (const char*)(uintptr_t)16; }

int probe_write_null(void) {
  volatile uintptr_t zero = 0;
  *(volatile int*)zero = 1;
  return 0;
}
