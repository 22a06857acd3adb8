#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// A QR code, encoded by the qrencode library as 8-bit data with error correction level M (what the NFC-e's
// consultation code asks for), kept as its square of modules. The quiet zone around it is the caller's to
// leave.
class QrCodeSymbol
{
public:
    // The symbol of text; nullopt, with the reason in failure, when it cannot be encoded (too long, say).
    static std::optional<QrCodeSymbol> encode(const QByteArray& text, QString* failure = nullptr);

    int size() const { return m_size; } // modules on a side
    bool dark(int x, int y) const { return m_dark[size_t(y) * size_t(m_size) + size_t(x)]; }

    // The dark modules, the symbol stretched to the area (a square area keeps them square).
    void draw(QPainter& painter, const QRectF& area) const;

private:
    int m_size = 0;
    std::vector<bool> m_dark;
};
