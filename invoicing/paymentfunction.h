#pragma once

namespace dorvik::invoicing {

// Lets templates call QRPlatba(account, amount, invoice number, constant symbol): the text of
// the invoice's QR payment code; empty, with a notice saying why, when the code cannot be made.
// The program registers it at start-up.
void registerPaymentFunction();

} // namespace dorvik::invoicing
