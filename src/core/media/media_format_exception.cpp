/*
 * Builds the sentences shown for refused images, by putting the file's name and, where it helps,
 * its format and leading bytes into fixed text.
 */
#include "core/media/media_format_exception.h"

namespace dravik {

QString emptyImageMessage(const QString &name)
{
    return "“" + name + "”是空文件，无法上传。请重新从相册选择照片。";
}

QString videoChosenAsImageMessage(const QString &name)
{
    return "“" + name + "”实际是视频文件，不是图片。请使用聊天里的“视频”入口发送。";
}

QString reencodeImageFailedMessage(const QString &name)
{
    return "“" + name + "”无法在本机解码为 JPEG。请先在相册中把它另存或裁剪后重试。";
}

QString unsupportedImageMessage(bool afterConversion, MediaImageFormat format, const QString &hex, const QString &name)
{
    // Bytes that match no signature fall back on the name's ending, so "a.bmp" with unrecognised
    // content is still reported as BMP. With no known ending either, the detail shows the hex
    // alone.
    if (format == MediaImageFormat::unknown)
        format = formatFromExtension(name);
    const QString detail = format == MediaImageFormat::unknown ? "（文件头 " + hex + "）"
                                                               : "（" + label(format) + "，文件头 " + hex + "）";
    // Chosen after the fallback above, so a ".heic" name is enough to bring the camera advice.
    const QString advice = format == MediaImageFormat::heif
                               ? "请在相机设置中选择 JPEG/“兼容性最佳”后重拍，或先把照片导出为 JPEG 再上传。"
                               : "请先转换为 JPEG 后上传。";
    if (afterConversion)
        return "“" + name + "”是 " + label(format) + " 图片" + detail +
               "，服务端仅支持 JPEG、PNG、GIF、WebP，当前设备未能自动转换。" + advice;
    return "“" + name + "”不是服务端支持的图片格式" + detail +
           "。服务端仅支持 JPEG、PNG、GIF、WebP；HEIC/HEIF 照片会自动尝试转换。" + advice;
}

} // namespace dravik
