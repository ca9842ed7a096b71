// <zlib.h> of the WebAssembly build: the part of zlib's gz reader the readers use, for data
// that is not compressed (the page decompresses gzip files itself, with the browser's own
// decompression, before the module reads them). Only on the include path of em++.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define ZLIB_VERSION "1.2.13-plain"
#define Z_OK 0
#define Z_ERRNO (-1)
#define Z_DATA_ERROR (-3)
#define Z_BUF_ERROR (-5)

typedef long z_off_t;
typedef struct gzPlainFile* gzFile;

gzFile gzdopen(int fd, const char* mode);
int gzbuffer(gzFile file, unsigned size);
int gzread(gzFile file, void* buffer, unsigned length);
z_off_t gzoffset(gzFile file);
const char* gzerror(gzFile file, int* code);
void gzclearerr(gzFile file);
int gzclose_r(gzFile file);

#ifdef __cplusplus
}
#endif
