/* A test image plug-in built from the installed header: it reads "MTPI"
 * files (width and height as 16-bit little-endian numbers, then RGB rows,
 * top row first). Other magic words ask it to misbehave as foreign code
 * might: "MTPX" a header claiming 100000 x 100000 pixels, "MTPS" rows
 * shorter than the header says, "MTPP" a palette index past the palette,
 * "MTPF" a plain failure. Its name entry fills the whole info buffer
 * without ending the text. */
#include <stdlib.h>
#include <string.h>

#include "moruka/image_plugin.h"

static int32_t Put(char* buf, int32_t buflen, const char* text) {
  int32_t n = (int32_t)strlen(text) + 1;
  if (n > buflen) n = buflen;
  memcpy(buf, text, (size_t)n);
  return n;
}

int32_t GetPluginInfo(int32_t infono, char* buf, int32_t buflen) {
  switch (infono) {
    case 0:
      return Put(buf, buflen, "00IN");
    case 1:
      memset(buf, 'N', (size_t)buflen);
      return buflen;
    case 2:
      return Put(buf, buflen, "*.tpi;*.TPX");
    case 3:
      return Put(buf, buflen, "test pictures");
    default:
      return 0;
  }
}

int32_t IsSupported(const char* filename, const void* data) {
  (void)filename;
  return memcmp(data, "MTP", 3) == 0;
}

static MorukaBitmapInfoHeader* Header(int32_t width, int32_t height, uint16_t bits, uint32_t colours) {
  MorukaBitmapInfoHeader* h = calloc(1, sizeof *h + 4 * colours);
  if (!h) return NULL;
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = bits;
  h->biClrUsed = colours;
  return h;
}

int32_t GetPicture(const char* buf, intptr_t len, uint32_t flag, void** info, void** bits,
                   MorukaProgressCallback progress, intptr_t data) {
  (void)progress;
  (void)data;
  if (flag != MORUKA_PLUGIN_IN_MEMORY || len < 8 || memcmp(buf, "MTP", 3) != 0) return MORUKA_PLUGIN_FAILED;
  const unsigned char* p = (const unsigned char*)buf;
  const int32_t width = p[4] | p[5] << 8, height = p[6] | p[7] << 8;
  const size_t stride = ((size_t)width * 3 + 3) / 4 * 4;
  switch (buf[3]) {
    case 'I': {
      if ((size_t)len < 8 + (size_t)width * height * 3) return MORUKA_PLUGIN_FAILED;
      MorukaBitmapInfoHeader* h = Header(width, height, 24, 0);
      unsigned char* rows = calloc(1, stride * height + 1);
      if (!h || !rows) {
        free(h);
        free(rows);
        return MORUKA_PLUGIN_FAILED;
      }
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
          const unsigned char* rgb = p + 8 + ((size_t)y * width + x) * 3;
          unsigned char* out = rows + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
          out[0] = rgb[2];
          out[1] = rgb[1];
          out[2] = rgb[0];
        }
      *info = h;
      *bits = rows;
      return MORUKA_PLUGIN_OK;
    }
    case 'X':
      *info = Header(100000, 100000, 24, 0);
      *bits = calloc(1, 16);
      return MORUKA_PLUGIN_OK;
    case 'S':
      *info = Header(width, height, 24, 0);
      *bits = calloc(1, 4);
      return MORUKA_PLUGIN_OK;
    case 'P': {
      MorukaBitmapInfoHeader* h = Header(4, 1, 8, 2);
      unsigned char* rows = calloc(1, 4);
      if (rows) rows[2] = 5;
      *info = h;
      *bits = rows;
      return MORUKA_PLUGIN_OK;
    }
    default:
      return MORUKA_PLUGIN_FAILED;
  }
}
