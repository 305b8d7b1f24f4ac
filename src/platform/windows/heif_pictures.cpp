/*
 * Decodes the first frame of an in-memory picture into an upright QImage and returns a null image
 * on failure. decodeHeifPicture() checks the size and holds COM open, while decodeFirstFrame()
 * runs the chain of stream, decoder, frame and pixel converter. The recorded orientation is
 * applied last, to the copied pixels.
 */
#include "platform/heif_pictures.h"

#include <windows.h>

#include <propidl.h>
#include <wincodec.h>

#include <QTransform>

namespace dravik {
namespace {

// Releases a COM interface at the end of its scope.
template <class Interface>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer()
    {
        if (m_pointer)
            m_pointer->Release();
    }
    ComPointer(const ComPointer &) = delete;
    ComPointer &operator=(const ComPointer &) = delete;

    Interface *operator->() const { return m_pointer; }
    Interface *get() const { return m_pointer; }
    // Overwrites the pointer without releasing what it held, so pass it only while it is still
    // null.
    Interface **out() { return &m_pointer; }

private:
    Interface *m_pointer = nullptr;
};

// COM for this thread, for as long as the call lasts; a thread that has it already keeps its own.
class ComScope {
public:
    ComScope()
        : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED))
    {
    }
    ~ComScope()
    {
        // A thread already in this mode yields S_FALSE, which counts as success and must be
        // balanced too; RPC_E_CHANGED_MODE added no reference, so nothing is undone.
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }

private:
    HRESULT m_result;
};

// The frame's orientation as the camera recorded it, 1 (upright) to 8.
int orientationOf(IWICBitmapFrameDecode *frame)
{
    ComPointer<IWICMetadataQueryReader> reader;
    PROPVARIANT value;
    // PropVariantClear() below runs even when nothing was read, so the value must start out empty.
    PropVariantInit(&value);
    int orientation = 1;
    if (SUCCEEDED(frame->GetMetadataQueryReader(reader.out())) &&
        SUCCEEDED(reader->GetMetadataByName(L"System.Photo.Orientation", &value)) && value.vt == VT_UI2)
        orientation = value.uiVal;
    PropVariantClear(&value);
    return orientation;
}

// Rotations are clockwise and come before the mirroring. For 5, the rows AB/CD turn by 90 into
// CA/DB and mirror into AC/BD, the transpose. Values outside 2 to 8 leave the image as it is.
QImage upright(const QImage &image, int orientation)
{
    const auto rotated = [&image](int degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return rotated(180);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return rotated(90).mirrored(true, false);
    case 6:
        return rotated(90);
    case 7:
        return rotated(270).mirrored(true, false);
    case 8:
        return rotated(270);
    default:
        return image;
    }
}

QImage decodeFirstFrame(QByteArrayView bytes)
{
    ComPointer<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.out()))))
        return {};
    ComPointer<IWICStream> stream;
    // The stream reads the caller's memory in place, so the bytes must outlive it; the caller has
    // checked that the size fits a DWORD.
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE *>(const_cast<char *>(bytes.data())),
                                            static_cast<DWORD>(bytes.size()))))
        return {};
    ComPointer<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())))
        return {};
    ComPointer<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in a UINT and slip under the limit.
    // This must precede the allocation of the image.
    if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) || width == 0 ||
        height == 0 || qint64(width) * height > kHeifPixelLimit)
        return {};
    ComPointer<IWICFormatConverter> converter;
    // Premultiplied BGRA is the byte order of Format_ARGB32_Premultiplied on little-endian
    // machines, so CopyPixels() can write straight into the image.
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() ||
        FAILED(converter->CopyPixels(nullptr, UINT(image.bytesPerLine()), UINT(image.sizeInBytes()), image.bits())))
        return {};
    return upright(image, orientationOf(frame.get()));
}

} // namespace

// The system's codecs through the Windows Imaging Component; HEIC and AVIF need the codec extensions installed.
QImage decodeHeifPicture(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<DWORD>::max())
        return {};
    // Must outlive every COM pointer; they are locals of decodeFirstFrame() and so are released
    // before this scope ends.
    const ComScope com;
    return decodeFirstFrame(bytes);
}

} // namespace dravik
