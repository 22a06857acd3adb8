#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// A Code 128 bar code, encoded by the zint library (a string of digits of even length goes in code set C, two
// digits to a symbol character, as the DANFE's access key must), kept as its bars in module widths so it can
// be drawn sharp at any size on any device. The quiet zones on either side are the caller's to leave.
class Code128Symbol
{
public:
    struct Bar
    {
        double left = 0; // in modules from the first bar's left edge
        double width = 0;
    };

    // The symbol of data; nullopt, with zint's reason in failure, when it cannot be encoded.
    static std::optional<Code128Symbol> encode(const QByteArray& data, QString* failure = nullptr);

    int modules() const { return m_modules; }
    const std::vector<Bar>& bars() const { return m_bars; }

    // Black bars filling the area's height, the symbol stretched to its width.
    void draw(QPainter& painter, const QRectF& area) const;

private:
    int m_modules = 0;
    std::vector<Bar> m_bars;
};
