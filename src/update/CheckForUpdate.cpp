/*
 * Reads an update page whose fields each run from their key and '=' up to the bracketed key. A
 * question is built only when the version beats ours and the address is openable. CheckForUpdate
 * fetches the page first and drops one that did not arrive whole.
 */
#include "update/CheckForUpdate.h"

#include "text/ByteOps.h"
#include "update/DownloadAddress.h"
#include "update/ExtractField.h"

namespace kelmora {
namespace {

Text field(const Text& page, const char* name) {
    const Text key = lit(name);
    // For "版本" the field starts after "版本=" and ends at "[版本]".
    return ExtractField(page, key + '=', '[' + key + ']');
}

}  // namespace

Text updateQuestionCaption() { return lit("新版本更新提示！"); }

std::optional<UpdateOffer> readUpdatePage(const Text& page) {
    const qint32 version = ToInteger(field(page, "版本"));
    const Text label = field(page, "版本表示");
    const Text date = field(page, "更新时间");
    const Text features = field(page, "新版特性");
    const Text address = field(page, "下载地址");
    // With kOwnUpdateVersion at 1, a page announcing version 1 or lower offers nothing.
    if (version <= kOwnUpdateVersion || !openableDownloadAddress(address)) return std::nullopt;

    UpdateOffer offer;
    offer.question = lit("程度检测到新版本：") + label + lit("\r\n更新时间：") + date + lit("\r\n新版特性") + features +
                     lit("\r\n\r\n是否更新？是=更新   否=不更新继续使用");
    offer.address = address;
    return offer;
}

std::optional<UpdateOffer> CheckForUpdate(const QByteArray& address, const FetchLimits& limits) {
    const UpdatePage page = FetchUpdatePage(address, limits);
    // A page cut short may have lost the end of any field, the address's
    // included: it offers nothing.
    if (!page.whole) return std::nullopt;
    return readUpdatePage(page.text);
}

}  // namespace kelmora
