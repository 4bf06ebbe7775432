/* Image plug-ins of the Moruka runtime.
 *
 * A plug-in is a shared object named "*.spi" (any case) in the folder of the
 * runtime's executable. The runtime loads the plug-ins, in the order of
 * their file names, when the first picture that no built-in reader knows is
 * loaded, and keeps each one that exports GetPluginInfo and answers "00IN"
 * (an import filter) for info entry 0. Every function has C linkage and the
 * platform's C calling convention. Texts are Shift_JIS (code page 932).
 *
 * Loading a picture: the runtime reads the whole file into memory (at least
 * MORUKA_PLUGIN_PEEK_SIZE bytes are readable, zeros after the file's end),
 * asks each kept plug-in's IsSupported in order and gives the data to the
 * GetPicture of the first that answers non-zero.
 */
#ifndef MORUKA_IMAGE_PLUGIN_H
#define MORUKA_IMAGE_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The buffer length GetPluginInfo is given. The runtime sets the buffer's
 * last byte to 0 after the call, whatever the plug-in wrote. */
#define MORUKA_PLUGIN_INFO_SIZE 255
/* How much data IsSupported may always read. */
#define MORUKA_PLUGIN_PEEK_SIZE 2048
/* GetPicture's flag: the picture is in memory at `buf`, `len` bytes long. */
#define MORUKA_PLUGIN_IN_MEMORY 1
/* Results of GetPicture. */
#define MORUKA_PLUGIN_OK 0
#define MORUKA_PLUGIN_FAILED 1

/* The header at the start of GetPicture's info buffer: a device-independent
 * bitmap information header, little-endian, 40 bytes, followed by the colour
 * table for depths up to 8 (biClrUsed entries of blue, green, red, 0; all
 * 2^depth when biClrUsed is 0). biHeight > 0: rows bottom-up; < 0: top-down.
 * Depths 1, 4, 8, 24 and 32 (blue, green, red, unused); biCompression 0. */
typedef struct MorukaBitmapInfoHeader {
  uint32_t biSize; /* 40 */
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes; /* 1 */
  uint16_t biBitCount;
  uint32_t biCompression; /* 0: plain rows */
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} MorukaBitmapInfoHeader;

/* What GetPictureInfo reports (the runtime looks the function up but does
 * not call it). `info` is a malloc'd text or NULL. */
typedef struct MorukaPictureInfo {
  int32_t left, top;
  int32_t width, height;
  uint16_t x_density, y_density;
  int16_t colour_depth;
  char* info;
} MorukaPictureInfo;

/* Called by a plug-in while it works; a non-zero result asks it to stop. */
typedef int32_t (*MorukaProgressCallback)(int32_t done, int32_t total, intptr_t data);

/* Info entry `infono` into `buf` (`buflen` bytes): 0 the kind ("00IN" for an
 * import filter), 1 the plug-in's name, 2 its file patterns ("*.pic;*.pi"),
 * 3 the name of its file type. Returns the number of bytes written, 0 when
 * there is no such entry. */
int32_t GetPluginInfo(int32_t infono, char* buf, int32_t buflen);

/* Non-zero when `data` is a picture this plug-in decodes. `filename` is NULL
 * (the data is in memory). */
int32_t IsSupported(const char* filename, const void* data);

/* Decodes the `len` bytes at `buf` (`flag` is MORUKA_PLUGIN_IN_MEMORY).
 * On success returns MORUKA_PLUGIN_OK, `*info` pointing to a malloc'd
 * MorukaBitmapInfoHeader with its colour table and `*bits` to the malloc'd
 * pixel rows (each padded to 4 bytes); the runtime free()s both. On failure
 * returns another value and leaves nothing allocated. `progress` may be NULL;
 * `data` is passed to it. */
int32_t GetPicture(const char* buf, intptr_t len, uint32_t flag, void** info, void** bits,
                   MorukaProgressCallback progress, intptr_t data);

/* Optional: the picture's size and depth without decoding it. */
int32_t GetPictureInfo(const char* buf, intptr_t len, uint32_t flag, MorukaPictureInfo* info);
/* Optional: a small preview, as GetPicture. */
int32_t GetPreview(const char* buf, intptr_t len, uint32_t flag, void** info, void** bits,
                   MorukaProgressCallback progress, intptr_t data);
/* Optional: the plug-in's own settings window (`parent` the runtime's window
 * handle or NULL, `function` 0 about, 1 settings). */
int32_t ConfigurationDlg(void* parent, int32_t function);

/* The function types, as the runtime looks them up. */
typedef int32_t (*MorukaGetPluginInfoFn)(int32_t, char*, int32_t);
typedef int32_t (*MorukaIsSupportedFn)(const char*, const void*);
typedef int32_t (*MorukaGetPictureFn)(const char*, intptr_t, uint32_t, void**, void**, MorukaProgressCallback,
                                      intptr_t);
typedef int32_t (*MorukaGetPictureInfoFn)(const char*, intptr_t, uint32_t, MorukaPictureInfo*);
typedef int32_t (*MorukaConfigurationDlgFn)(void*, int32_t);

#ifdef __cplusplus
}
#endif

#endif /* MORUKA_IMAGE_PLUGIN_H */
