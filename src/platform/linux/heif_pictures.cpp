/*
 * Decodes HEIC and AVIF bytes with a libheif that is loaded at run time, so the program starts
 * without it. The first call looks up the needed functions and keeps them in a table that later
 * calls share. Decoding then goes from context to primary picture handle to RGBA image, and the
 * pixels are copied into a QImage that owns them. A failure at any step gives a null image.
 */
#include "platform/heif_pictures.h"

#include <libheif/heif.h>

#include <dlfcn.h>

#include <mutex>

namespace dravik {
namespace {

const char *const kLibraryName = "libheif.so.1";

// The few entries of the library that decoding needs, looked up once.
struct HeifLibrary {
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryHandle = nullptr;
    decltype(&heif_image_handle_get_width) handleWidth = nullptr;
    decltype(&heif_image_handle_get_height) handleHeight = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;

    // The last entry to be looked up stands for the whole table, since loadLibrary hands out
    // either a full table or an empty one.
    bool loaded() const { return imageRelease != nullptr; }
};

// The function's type comes from the table's field, which takes it from the header, so name and
// field must belong together: the compiler can't check the name.
template <class Function>
bool resolve(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

HeifLibrary loadLibrary()
{
    // RTLD_NOW makes a library with unresolved functions fail here and not in the middle of a
    // decode. RTLD_LOCAL keeps its symbols from other libraries.
    void *handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {};
    HeifLibrary library;
    const bool complete = resolve(handle, "heif_context_alloc", library.contextAlloc) &&
                          resolve(handle, "heif_context_free", library.contextFree) &&
                          resolve(handle, "heif_context_read_from_memory_without_copy", library.readFromMemory) &&
                          resolve(handle, "heif_context_get_primary_image_handle", library.primaryHandle) &&
                          resolve(handle, "heif_image_handle_get_width", library.handleWidth) &&
                          resolve(handle, "heif_image_handle_get_height", library.handleHeight) &&
                          resolve(handle, "heif_image_handle_release", library.handleRelease) &&
                          resolve(handle, "heif_decode_image", library.decodeImage) &&
                          resolve(handle, "heif_image_get_width", library.imageWidth) &&
                          resolve(handle, "heif_image_get_height", library.imageHeight) &&
                          resolve(handle, "heif_image_get_plane_readonly", library.planeReadonly) &&
                          resolve(handle, "heif_image_release", library.imageRelease);
    if (!complete)
        return {};
    // Plugins of newer versions register here; older ones have no such entry and need none.
    decltype(&heif_init) init = nullptr;
    // Its absence is no failure, so it is looked up apart from the required entries.
    if (resolve(handle, "heif_init", init))
        init(nullptr);
    // The library stays loaded for the life of the process.
    return library;
}

const HeifLibrary &library()
{
    static std::once_flag once;
    static HeifLibrary loaded;
    // Threads that arrive during the first load wait for it. A failed load is kept too, so a
    // missing library isn't searched for again on later calls.
    std::call_once(once, [] { loaded = loadLibrary(); });
    return loaded;
}

// Copies the decoded rows, which may be padded, into an image of its own.
QImage copyPixels(const HeifLibrary &heif, const heif_image *image)
{
    const int width = heif.imageWidth(image, heif_channel_interleaved);
    const int height = heif.imageHeight(image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *pixels = heif.planeReadonly(image, heif_channel_interleaved, &stride);
    if (!pixels || width < 1 || height < 1)
        return {};
    QImage result(width, height, QImage::Format_RGBA8888);
    if (result.isNull())
        return {};
    // Source rows start stride bytes apart but only width * 4 bytes hold pixels: a row 3 pixels
    // wide has 12, even if the stride is 16. Copying the block in one piece would shift the rows.
    for (int row = 0; row < height; ++row)
        memcpy(result.scanLine(row), pixels + qsizetype(row) * stride, size_t(width) * 4);
    return result;
}

} // namespace

QImage decodeHeifPicture(QByteArrayView bytes)
{
    const HeifLibrary &heif = library();
    if (!heif.loaded() || bytes.isEmpty())
        return {};
    // The context reads from the caller's bytes without copying them, so they must stay in place
    // until this function returns. The owners below are released in reverse order: image, handle,
    // context.
    const std::unique_ptr<heif_context, decltype(heif.contextFree)> context(heif.contextAlloc(), heif.contextFree);
    if (!context ||
        heif.readFromMemory(context.get(), bytes.data(), size_t(bytes.size()), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif.primaryHandle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image_handle, decltype(heif.handleRelease)> handle(rawHandle, heif.handleRelease);
    // Checked before decoding, so an oversized picture never has its pixels unpacked. 10,000 by
    // 10,000 is just let through, 10,001 by 10,000 is refused. The product is 64 bits wide because
    // 50,000 by 50,000 would overflow an int.
    if (qint64(heif.handleWidth(handle.get())) * heif.handleHeight(handle.get()) > kHeifPixelLimit)
        return {};
    heif_image *rawImage = nullptr;
    // Without options the library applies the picture's rotation and mirroring.
    const heif_error decoded =
        heif.decodeImage(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    // Takes ownership before the error check, so an image is released on either path.
    const std::unique_ptr<heif_image, decltype(heif.imageRelease)> image(rawImage, heif.imageRelease);
    if (decoded.code != heif_error_Ok || !image)
        return {};
    return copyPixels(heif, image.get());
}

} // namespace dravik
