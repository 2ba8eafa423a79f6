// Draws form_scan.png: a clean, generic blank bill-of-exchange form of
// 175 x 115 mm at 200 dpi, with its boxes where the sample form_layout.json
// (the program's built-in positions, the account numbers in their character
// boxes) prints the values. It is a drawing made
// for this project, not a copy of any bank's form.
//
//   draw_form_scan OUTPUT.png

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr double DPI = 200.0;
constexpr double PX_PER_MM = DPI / 25.4;
constexpr double WIDTH_MM = 175.0;
constexpr double HEIGHT_MM = 115.0;

const QColor INK(70, 80, 95);
const QColor LABEL(105, 115, 130);
const QColor TINT(236, 242, 246);

class Form {
public:
    explicit Form(QPainter& p) : p_(p) {}

    void box(double x, double y, double w, double h, bool filled = true)
    {
        p_.setPen(QPen(INK, 0.25 * PX_PER_MM));
        p_.setBrush(filled ? QBrush(TINT) : QBrush(Qt::NoBrush));
        p_.drawRect(rect(x, y, w, h));
    }

    void line(double x1, double y1, double x2, double y2, double width_mm = 0.2, Qt::PenStyle style = Qt::SolidLine)
    {
        p_.setPen(QPen(INK, width_mm * PX_PER_MM, style));
        p_.drawLine(QPointF(x1 * PX_PER_MM, y1 * PX_PER_MM), QPointF(x2 * PX_PER_MM, y2 * PX_PER_MM));
    }

    // A label with its baseline at (x, y) mm.
    void label(double x, double y, const QString& text, double size_pt = 4.6, bool bold = false,
               const QColor& color = LABEL)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(static_cast<int>(size_pt / 72.0 * DPI + 0.5));
        f.setBold(bold);
        p_.setFont(f);
        p_.setPen(color);
        p_.drawText(QPointF(x * PX_PER_MM, y * PX_PER_MM), text);
    }

private:
    static QRectF rect(double x, double y, double w, double h)
    {
        return {x * PX_PER_MM, y * PX_PER_MM, w * PX_PER_MM, h * PX_PER_MM};
    }
    QPainter& p_;
};

// The 20 character boxes of an account number: groups of 2, 3, 13 and 2
// (bank, branch, account, key), ACCOUNT_PITCH_MM apart with ACCOUNT_GAP_MM
// more between groups, the first box's left edge at `x` (mm). The sample
// layout puts one digit in each. Labels go above the boxes, or below them
// where the space above is taken.
constexpr double ACCOUNT_PITCH_MM = 3.0;
constexpr double ACCOUNT_GAP_MM = 2.5;

void account_cells(Form& f, double x, double top, double height, bool labels_below)
{
    const int groups[4] = {2, 3, 13, 2};
    const char* names[4] = {"Banque", "Agence", "N° de compte / Account", "Clé"};
    const double y = labels_below ? top + height + 2.0 : top - 0.8;
    double left = x;
    for (int g = 0; g < 4; ++g) {
        f.label(left, y, QString::fromUtf8(names[g]), 4.0);
        for (int i = 0; i < groups[g]; ++i, left += ACCOUNT_PITCH_MM)
            f.box(left, top, ACCOUNT_PITCH_MM, height);
        left += ACCOUNT_GAP_MM;
    }
}

void draw(QPainter& p)
{
    Form f(p);
    p.fillRect(QRectF(0, 0, WIDTH_MM * PX_PER_MM, HEIGHT_MM * PX_PER_MM), QColor(252, 252, 249));
    f.line(2.5, 2.5, 172.5, 2.5, 0.5);
    f.line(2.5, 112.5, 172.5, 112.5, 0.5);
    f.line(2.5, 2.5, 2.5, 112.5, 0.5);
    f.line(172.5, 2.5, 172.5, 112.5, 0.5);

    f.label(7.0, 9.0, QStringLiteral("LETTRE DE CHANGE"), 9.0, true, INK);
    f.label(7.0, 13.0, QStringLiteral("BILL OF EXCHANGE"), 5.5, false, LABEL);

    // Due date, place and date of issue.
    f.box(50.0, 9.5, 26.0, 6.5);
    f.label(50.0, 8.6, QStringLiteral("Échéance / Due date"));
    f.box(79.0, 11.5, 40.0, 10.0);
    f.label(79.0, 10.6, QStringLiteral("Lieu et date de création / Place and date of issue"));

    // First amount box and the drawer's account.
    f.box(128.5, 22.5, 42.0, 7.5);
    f.label(128.5, 21.6, QStringLiteral("Montant / Amount"));
    account_cells(f, 49.0, 23.5, 7.0, false);

    f.label(7.0, 35.5, QStringLiteral("Veuillez payer contre cette lettre de change / "
                                      "Please pay against this bill of exchange"), 5.0);
    f.label(7.0, 42.0, QStringLiteral("à l'ordre de / to the order of"), 5.0);
    f.line(76.0, 43.2, 124.0, 43.2, 0.2, Qt::DotLine);
    f.box(128.5, 36.5, 42.0, 7.5);
    f.label(128.5, 35.6, QStringLiteral("Montant / Amount"));

    f.label(7.0, 47.0, QStringLiteral("la somme de / the sum of"), 5.0);
    f.line(12.0, 52.2, 170.0, 52.2, 0.2, Qt::DotLine);

    // Place, issue date and due date again, side by side.
    f.box(11.5, 54.5, 21.0, 6.5);
    f.label(11.5, 63.5, QStringLiteral("Lieu / Place"), 4.0);
    f.box(33.5, 54.5, 25.0, 6.5);
    f.label(33.5, 63.5, QStringLiteral("Création / Issued"), 4.0);
    f.box(58.5, 54.5, 22.0, 6.5);
    f.label(58.5, 63.5, QStringLiteral("Échéance / Due"), 4.0);

    // Paying bank and the drawee's account.
    f.box(111.0, 65.0, 59.5, 8.8, false);
    f.label(111.0, 64.1, QStringLiteral("Domiciliation / Paying bank"));
    f.label(7.0, 77.0, QStringLiteral("Compte du tiré / Drawee's account"), 5.0);
    account_cells(f, 62.0, 74.1, 5.4, true);

    // Drawee, and the drawer's signature.
    f.label(7.0, 88.0, QStringLiteral("Tiré / Drawee"), 5.0);
    f.box(61.0, 84.0, 62.0, 8.5, false);
    f.box(129.0, 86.0, 41.5, 22.0, false);
    f.label(129.0, 85.1, QStringLiteral("Signature du tireur / Drawer's signature"));

    f.label(7.0, 109.5, QStringLiteral("Sample form drawn for Velmora - 175 x 115 mm"), 4.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QImage image(static_cast<int>(WIDTH_MM * PX_PER_MM + 0.5), static_cast<int>(HEIGHT_MM * PX_PER_MM + 0.5),
                 QImage::Format_RGB888);
    image.setDotsPerMeterX(static_cast<int>(DPI / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(DPI / 0.0254 + 0.5));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
