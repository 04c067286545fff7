#include "platform/gpu/JpegFile.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <jerror.h>

namespace gpu {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return.
struct JpegErrorTrap {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    std::string message;
};

void JpegTrapError(j_common_ptr pInfo)
{
    auto* pTrap = reinterpret_cast<JpegErrorTrap*>(pInfo->err);
    char text[JMSG_LENGTH_MAX] = {};
    pInfo->err->format_message(pInfo, text);
    pTrap->message = text;
    std::longjmp(pTrap->jump, 1);
}

// Warnings are kept quiet, but data that ends early stops the decoder at
// once: the rest would be decoded from made-up zeros, slowly for a large
// picture, only to be refused as other truncated images are.
void JpegTrapMessage(j_common_ptr pInfo, int level)
{
    if (level < 0 && pInfo->err->msg_code == JWRN_JPEG_EOF)
        JpegTrapError(pInfo);
}

bool JpegFail(std::string* pError, const std::string& text)
{
    if (pError)
        *pError = text;
    return false;
}

// Runs `body` (decompressor, error) on a decompressor that has read the
// header; false, with the reader's own reason, when the data fails it.
template <class Body>
bool WithJpegHeader(const uint8_t* pData, size_t size, std::string* pError, Body&& body)
{
    if (!pData || size == 0 || size > 0x7FFFFFFF)
        return JpegFail(pError, "empty or oversized JPEG file");
    jpeg_decompress_struct info{};
    JpegErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = JpegTrapError;
    trap.manager.emit_message = JpegTrapMessage;
    // Nothing with a destructor is made between here and the last jump.
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return JpegFail(pError, trap.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, pData, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const bool ok = info.image_width > 0 && info.image_height > 0 && info.image_width <= kMaxTextureSize &&
                    info.image_height <= kMaxTextureSize;
    const bool done = ok ? body(info, pError) : JpegFail(pError, "image size out of range");
    jpeg_destroy_decompress(&info);
    return done;
}

// Inks as Adobe's tools store them (inverted: 255 is no ink), so that each
// colour is its ink times the black ink's, rounded as x * y / 255.
uint8_t InkTimesBlack(uint8_t ink, uint8_t black)
{
    const uint32_t t = uint32_t(ink) * black + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

} // namespace

bool ReadJpegInfo(const uint8_t* pData, size_t size, uint32_t& width, uint32_t& height, std::string* pError)
{
    return WithJpegHeader(pData, size, pError, [&](jpeg_decompress_struct& info, std::string*) {
        width = info.image_width;
        height = info.image_height;
        return true;
    });
}

bool DecodeJpeg(const uint8_t* pData, size_t size, Image& image, std::string* pError)
{
    image = Image{};
    const bool ok = WithJpegHeader(pData, size, pError, [&image](jpeg_decompress_struct& info, std::string*) {
        // The reader converts no ink colours to BGR: they come as CMYK.
        const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        image.info.width = info.output_width;
        image.info.height = info.output_height;
        image.info.format = FMT_X8R8G8B8;
        image.info.fileFormat = IFF_JPG;
        image.data.resize(size_t(info.output_width) * info.output_height * 4);
        while (info.output_scanline < info.output_height) {
            JSAMPROW pRow = image.data.data() + size_t(info.output_scanline) * info.output_width * 4;
            jpeg_read_scanlines(&info, &pRow, 1);
        }
        jpeg_finish_decompress(&info);
        for (size_t i = 0; i < image.data.size(); i += 4) {
            uint8_t* p = image.data.data() + i;
            if (inks) {
                const uint8_t c = p[0], m = p[1], y = p[2], k = p[3];
                p[0] = InkTimesBlack(y, k), p[1] = InkTimesBlack(m, k), p[2] = InkTimesBlack(c, k);
            }
            p[3] = 0xFF;
        }
        return true;
    });
    if (!ok)
        image = Image{};
    return ok;
}

bool EncodeJpeg(const Image& image, int quality, JpegSampling sampling, std::vector<uint8_t>& out)
{
    Image bgra;
    if (!ConvertToBgra8(image, bgra) || bgra.info.width == 0 || bgra.info.height == 0)
        return false;
    jpeg_compress_struct info{};
    JpegErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = JpegTrapError;
    unsigned char* pBuffer = nullptr;
    unsigned long nSize = 0;
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(pBuffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &pBuffer, &nSize);
    info.image_width = bgra.info.width;
    info.image_height = bgra.info.height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    const int horizontal = sampling == JpegSampling::Full444 ? 1 : 2;
    const int vertical = sampling == JpegSampling::Quarter420 ? 2 : 1;
    info.comp_info[0].h_samp_factor = horizontal;
    info.comp_info[0].v_samp_factor = vertical;
    for (int c = 1; c < 3; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW pRow = const_cast<uint8_t*>(bgra.Level(0, 0)) + size_t(info.next_scanline) * bgra.info.width * 4;
        jpeg_write_scanlines(&info, &pRow, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(pBuffer, pBuffer + nSize);
    jpeg_destroy_compress(&info);
    std::free(pBuffer);
    return true;
}

} // namespace gpu
