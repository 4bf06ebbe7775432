// Prints the Unicode -> CP932 table of glibc iconv as C++ rows, for
// src/core/cp932_table.inc: g++ -O2 scripts/cp932_table_gen.cpp -o /tmp/g && /tmp/g > src/core/cp932_table.inc
#include <iconv.h>
#include <cstdio>
#include <cstring>
int main() {
  iconv_t cd = iconv_open("CP932", "UTF-32LE");
  int n = 0;
  for (unsigned cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    unsigned in = cp; char out[8]; char* ip = (char*)&in; size_t il = 4; char* op = out; size_t ol = 8;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1) continue;
    size_t len = 8 - ol;
    unsigned code = len == 1 ? (unsigned char)out[0] : ((unsigned char)out[0] << 8 | (unsigned char)out[1]);
    printf("{0x%04X,0x%04X},", cp, code);
    if (++n % 6 == 0) printf("\n");
  }
  fprintf(stderr, "%d entries\n", n);
}
