// The desktop links Debian's prebuilt stb; the page compiles the same headers' implementations once,
// here, for what the engine uses of them: the font rasteriser and the PNG writer.

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION

#include <stb_image_write.h>
#include <stb_truetype.h>
