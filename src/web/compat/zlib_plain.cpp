// The gz reader of the WebAssembly build (see zlib.h): reads the data as it is, as zlib does
// for data without gzip's magic bytes; gzip data is a data error, for the page gives the
// module its files decompressed.
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <new>

struct gzPlainFile {
  int fd = -1;
  z_off_t offset = 0;  // bytes read from the file
  int code = Z_OK;
  bool started = false;
};

extern "C" {

gzFile gzdopen(int fd, const char*) {
  if (fd < 0) return nullptr;
  gzPlainFile* file = new (std::nothrow) gzPlainFile;
  if (file != nullptr) file->fd = fd;
  return file;
}

int gzbuffer(gzFile, unsigned) { return 0; }

int gzread(gzFile file, void* buffer, unsigned length) {
  if (file->code != Z_OK) return -1;
  while (true) {
    const ssize_t count = ::read(file->fd, buffer, length);
    if (count < 0) {
      file->code = Z_ERRNO;
      return -1;
    }
    // The two magic bytes of gzip at the start: data this reader cannot give.
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    if (!file->started && count >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b) {
      file->code = Z_DATA_ERROR;
      return -1;
    }
    file->started = file->started || count > 0;
    file->offset += count;
    return static_cast<int>(count);
  }
}

z_off_t gzoffset(gzFile file) { return file->offset; }

const char* gzerror(gzFile file, int* code) {
  *code = file->code;
  if (file->code == Z_DATA_ERROR) return "compressed data is read only as decompressed by the page";
  return file->code == Z_ERRNO ? std::strerror(errno) : "";
}

void gzclearerr(gzFile file) { file->code = Z_OK; }

int gzclose_r(gzFile file) {
  const int status = ::close(file->fd);
  delete file;
  return status == 0 ? Z_OK : Z_ERRNO;
}

}  // extern "C"
