#include "update/UpdateAddress.h"

namespace kelmora {

QByteArray updatePageAddress() { return QByteArray("http://") + KELMORA_UPDATE_HOST + "/ruanjian/qivantu.html"; }

}  // namespace kelmora
