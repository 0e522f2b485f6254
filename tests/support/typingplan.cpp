/*
 * Turns a seed into a repeatable list of keystrokes, and replays the first part of such a list
 * into the texts the fields should then hold.
 */
#include "support/typingplan.h"

#include <QRandomGenerator>

std::vector<Keystroke> typing_plan(quint32 seed, int rows, int count)
{
    QRandomGenerator random(seed);
    std::vector<Keystroke> plan;
    plan.reserve(std::size_t(count));
    while (int(plan.size()) < count) {
        const int row = int(random.bounded(rows));
        const RowField field = ROW_FIELDS[random.bounded(int(ROW_FIELDS.size()))];
        // The upper end is excluded, so a run is 1 to 11 letters long; the last is cut short at
        // count.
        const int run = int(random.bounded(1, 12));
        for (int i = 0; i < run && int(plan.size()) < count; ++i)
            plan.push_back({row, field, QChar(u'a' + char16_t(random.bounded(26)))});
    }
    return plan;
}

TypedRows typed_after(const std::vector<Keystroke> &plan, int rows, int typed)
{
    TypedRows texts(static_cast<std::size_t>(rows));
    for (int i = 0; i < typed; ++i) {
        const Keystroke &key = plan[std::size_t(i)];
        texts[std::size_t(key.row)][std::size_t(key.field)] += key.key;
    }
    return texts;
}
