// Renders the interface's SVG drawings to the PNG and GIF files the code loads.
//   render png IN.svg OUT.png WIDTH HEIGHT
//   render gif OUT.gif WIDTH HEIGHT DELAY_MS FRAME.svg...   (an endless animation)
//   render scale IN.png OUT.png WIDTH                       (a smaller copy, for the docs)
// GIF frames are written with a fixed 6x6x6 colour cube and uncompressed LZW codes, which every
// decoder reads; transparency uses palette entry 216.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QImage rasterize(const QString& svg, int w, int h)
{
    QSvgRenderer r(svg);
    if (!r.isValid()) {
        std::fprintf(stderr, "render: cannot read %s\n", qPrintable(svg));
        std::exit(1);
    }
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    r.render(&p);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// LZW with 8-bit symbols, 9-bit codes and a clear code before the table would grow to 10 bits.
QByteArray lzwUncompressed(const std::vector<uint8_t>& pixels)
{
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        count += 9;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    const int clear = 256, end = 257;
    int run = 0;
    put(clear);
    for (uint8_t px : pixels) {
        if (run == 254) {  // 258 + 254 entries keep the code size at 9 bits
            put(clear);
            run = 0;
        }
        put(px);
        ++run;
    }
    put(end);
    if (count > 0) data.append(char(bits & 0xff));
    QByteArray blocks;
    blocks.append(char(8));  // minimum code size
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray part = data.mid(i, 255);
        blocks.append(char(part.size()));
        blocks.append(part);
    }
    blocks.append(char(0));
    return blocks;
}

uint8_t cubeIndex(QRgb c)
{
    if (qAlpha(c) < 128) return 216;
    auto level = [](int v) { return (v * 5 + 127) / 255; };
    return uint8_t(level(qRed(c)) * 36 + level(qGreen(c)) * 6 + level(qBlue(c)));
}

bool writeGif(const QString& path, const std::vector<QImage>& frames, int delayMs)
{
    const int w = frames.front().width(), h = frames.front().height();
    QByteArray out("GIF89a");
    put16(out, w);
    put16(out, h);
    out.append(char(0xf7));  // global table of 256 entries
    out.append(char(216));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const int r = i < 216 ? i / 36 * 51 : 0, g = i < 216 ? i / 6 % 6 * 51 : 0, b = i < 216 ? i % 6 * 51 : 0;
        out.append(char(r));
        out.append(char(g));
        out.append(char(b));
    }
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QImage& f : frames) {
        out.append("\x21\xf9\x04", 3);
        out.append(char(0x09));  // restore to background, transparent index present
        put16(out, delayMs / 10);
        out.append(char(216));
        out.append(char(0));
        out.append(char(0x2c));
        put16(out, 0);
        put16(out, 0);
        put16(out, w);
        put16(out, h);
        out.append(char(0));
        std::vector<uint8_t> pixels;
        pixels.reserve(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.push_back(cubeIndex(f.pixel(x, y)));
        out.append(lzwUncompressed(pixels));
    }
    out.append(char(0x3b));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 6 && a[1] == "png") {
        return rasterize(a[2], a[4].toInt(), a[5].toInt()).save(a[3], "PNG") ? 0 : 1;
    }
    if (a.size() >= 7 && a[1] == "gif") {
        std::vector<QImage> frames;
        for (int i = 6; i < a.size(); ++i) frames.push_back(rasterize(a[i], a[3].toInt(), a[4].toInt()));
        return writeGif(a[2], frames, a[5].toInt()) ? 0 : 1;
    }
    if (a.size() == 5 && a[1] == "scale") {
        const QImage in(a[2]);
        if (in.isNull()) return 1;
        const int w = std::min(a[4].toInt(), in.width());
        return in.scaledToWidth(w, Qt::SmoothTransformation).save(a[3], "PNG", 9) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: render png IN.svg OUT.png W H | render gif OUT.gif W H DELAY_MS FRAME.svg... | "
                         "render scale IN.png OUT.png W\n");
    return 2;
}
