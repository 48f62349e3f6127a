#pragma once

#include <QString>

namespace dorvik::masterdata {

// A value a master row must not hold: the column of the field to correct and the message
// naming it. Empty message: the row may be written.
struct RowRefusal {
    QString column;
    QString message;
    bool refused() const { return !message.isEmpty(); }
};

// An IČO of eight characters is a Czech one: eight digits whose last is the check digit of
// the other seven. Shorter (a shop's internal partners) and longer ones (foreign registration
// numbers) are kept as typed.
bool icoHolds(const QString& ico);
RowRefusal checkIco(const QString& ico);
// A card's or partner's discount in percent: 0 to 100.
RowRefusal checkDiscount(double percent);
// An order needs its number.
RowRefusal checkOrderNumber(const QString& order);

} // namespace dorvik::masterdata
