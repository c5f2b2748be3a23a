// Debian's stb ships its code as a library built for the machine; the page compiles the one part the
// engine calls (PNG writing) itself.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
