#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <jpeglib.h>
/* make_cmyk_jpeg out.jpg adobe|cmyk (or one argument: print the colour space).
   mk out.jpg ycck|cmyk: 32 x 16 quadrants red, green / blue, white written
   from CMYK samples; ycck: Adobe-inverted samples coded as YCCK (Adobe marker,
   transform 2); cmyk: plain ink amounts, no Adobe marker. */
static void info(const char *path) {
  FILE *f = fopen(path, "rb");
  struct jpeg_decompress_struct d; struct jpeg_error_mgr e;
  d.err = jpeg_std_error(&e); jpeg_create_decompress(&d); jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  printf("%s: space %d adobe %d transform %d\n", path, d.jpeg_color_space, d.saw_Adobe_marker, d.Adobe_transform);
  jpeg_destroy_decompress(&d); fclose(f);
}
int main(int argc, char **argv) {
  if (argc == 2) { info(argv[1]); return 0; }
  const int ycck = strcmp(argv[2], "ycck") == 0, adobe = ycck || strcmp(argv[2], "adobe") == 0;
  struct jpeg_compress_struct c; struct jpeg_error_mgr e;
  c.err = jpeg_std_error(&e); jpeg_create_compress(&c);
  FILE *f = fopen(argv[1], "wb"); jpeg_stdio_dest(&c, f);
  c.image_width = 32; c.image_height = 16; c.input_components = 4; c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, ycck ? JCS_YCCK : JCS_CMYK);
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_set_quality(&c, 95, TRUE);
  c.write_JFIF_header = FALSE;
  c.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  /* ink amounts C, M, Y, K of red, green, blue, white */
  static const unsigned char ink[4][4] = {{0,255,255,0},{255,0,255,0},{255,255,0,0},{0,0,0,0}};
  unsigned char row[32 * 4];
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x)
      for (int k = 0; k < 4; ++k) {
        unsigned char v = ink[(y >= 8) * 2 + (x >= 16)][k];
        row[x * 4 + k] = adobe ? (unsigned char)(255 - v) : v;
      }
    JSAMPROW r = row; jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c); fclose(f); jpeg_destroy_compress(&c);
  return 0;
}
