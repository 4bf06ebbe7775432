/* A test plug-in that is no import filter ("00AM"): the runtime must not
 * keep it. Were it kept, it would claim every picture and abort. */
#include <stdlib.h>
#include <string.h>

#include "moruka/image_plugin.h"

int32_t GetPluginInfo(int32_t infono, char* buf, int32_t buflen) {
  const char* text = infono == 0 ? "00AM" : infono == 2 ? "*.oth;*.tpi" : "other";
  if (infono > 3 || buflen < 8) return 0;
  strcpy(buf, text);
  return (int32_t)strlen(text) + 1;
}

int32_t IsSupported(const char* filename, const void* data) {
  (void)filename;
  (void)data;
  return 1;
}

int32_t GetPicture(const char* buf, intptr_t len, uint32_t flag, void** info, void** bits,
                   MorukaProgressCallback progress, intptr_t data) {
  (void)buf, (void)len, (void)flag, (void)info, (void)bits, (void)progress, (void)data;
  abort();
}
