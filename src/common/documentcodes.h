#pragma once

namespace mercanta {

// The codes the documents' rows store, for code and for the values bound to
// SQL text. TrxType: the kind of document; the codes double as the sign of
// the goods' movement. TRXSTATUS: whether its stock and statistics are posted.
namespace TrxType {
inline constexpr int Invoice = 1;
inline constexpr int CreditNote = -1;
inline constexpr int PurchaseOrder = 0;
} // namespace TrxType

namespace TrxStatus {
inline constexpr int Open = 0;
inline constexpr int Processed = 1;
} // namespace TrxStatus

} // namespace mercanta
