// JPEG through libjpeg-turbo, decoded straight to grey. libjpeg reports fatal errors through its
// error manager, which jumps back here; the objects that need destruction (the pixel buffer) live
// in the caller's frame, outside the jump. A warning (a truncated or corrupt stream, which libjpeg
// would otherwise fill with grey) refuses the picture too.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "hostLib/Pictures.h"

namespace hostLib {
namespace {

// A progressive stream may carry any number of scans; more than this is no camera's picture.
constexpr int kMaxScans = 256;

struct SJpegErrors {
    jpeg_error_mgr Manager;
    jmp_buf Jump;
    int Warnings = 0;
};

void OnFatal(j_common_ptr info) {
    std::longjmp(reinterpret_cast<SJpegErrors*>(info->err)->Jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    if (level < 0) {
        ++reinterpret_cast<SJpegErrors*>(info->err)->Warnings;
    }
}

void OnProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        std::longjmp(reinterpret_cast<SJpegErrors*>(info->err)->Jump, 1);
    }
}

// Decodes into pixels (sized here); returns the result. Everything with a destructor is the
// caller's, so the jump leaves nothing behind but libjpeg's own memory, freed by jpeg_destroy.
EPictureResult Decode(jpeg_decompress_struct& info,
                      SJpegErrors& errors,
                      const uint8_t* data,
                      size_t size,
                      int64_t maxPixels,
                      PixelBytes& pixels) {
    if (setjmp(errors.Jump) != 0) {
        return EPictureResult::kBroken;
    }
    jpeg_create_decompress(&info);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return EPictureResult::kBroken;
    }
    if (info.image_width == 0 || info.image_height == 0) {
        return EPictureResult::kBroken;
    }
    if (static_cast<int64_t>(info.image_width) * info.image_height > maxPixels) {
        return EPictureResult::kTooLarge;
    }
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    if (info.output_components != 1 || info.output_width != info.image_width ||
        info.output_height != info.image_height) {
        return EPictureResult::kBroken;
    }
    pixels.resize(static_cast<size_t>(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            pixels.data() + static_cast<size_t>(info.output_scanline) * info.output_width;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            return EPictureResult::kBroken;
        }
        if (errors.Warnings > 0) {
            return EPictureResult::kBroken;
        }
    }
    jpeg_finish_decompress(&info);
    return errors.Warnings > 0 ? EPictureResult::kBroken : EPictureResult::kOk;
}

}  // namespace

EPictureResult ReadJpegGrey(const uint8_t* data,
                            size_t size,
                            int64_t maxPixels,
                            SGreyPicture* out) {
    *out = SGreyPicture();
    if (SniffPicture(data, size) != EPictureFormat::kJpeg) {
        return EPictureResult::kNotPicture;
    }
    jpeg_decompress_struct info{};
    SJpegErrors errors;
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = OnFatal;
    errors.Manager.emit_message = OnMessage;
    PixelBytes pixels;
    const EPictureResult result = Decode(info, errors, data, size, maxPixels, pixels);
    jpeg_destroy_decompress(&info);
    if (result == EPictureResult::kOk) {
        out->Width = static_cast<int>(info.output_width);
        out->Height = static_cast<int>(info.output_height);
        out->Pixels = std::move(pixels);
    }
    return result;
}

}  // namespace hostLib
