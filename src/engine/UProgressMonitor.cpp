/*
 * Turns run positions into bar, percent and message updates on an optional view, computing elapsed
 * and remaining time from StartTick. SetMax must come first, since Progress and SetDone read the
 * maximum and whether it is unknown.
 */
#include "engine/UProgressMonitor.h"

#include <algorithm>
#include <cmath>

#include "engine/UIterativeConverter.h"

namespace {

QString PercentText(int position, int maximum) {
  return QString::asprintf("%.0f %%", position * 100.0 / maximum);
}

}  // namespace

QString ElapsedText(double milliseconds) {
  // Rounded to whole seconds before splitting, so 59.6 s shows as 00:01:00 and never as 00:00:60.
  const long long total = std::llround(std::max(0.0, milliseconds) / 1000.0);
  // Hours are not wrapped: 90000000 ms is 90000 s, shown as 25:00:00.
  return QString::asprintf("%.2lld:%.2lld:%.2lld", total / 3600, total / 60 % 60, total % 60);
}

void TGUIProgressMonitor::SetMax(int n) {
  FUnknownMaximum = n == -1;
  if (FView) FView->SetBarMaximum(FUnknownMaximum ? 0 : n);
  FMaximum = n;
}

void TGUIProgressMonitor::SetBarPosition(int position) {
  if (!FView) return;
  // With no known maximum the bar's end stays one past the position (position 40 sets maximum 41),
  // so the bar keeps moving without ever filling.
  if (FUnknownMaximum) FView->SetBarMaximum(position + 1);
  FView->SetBarPosition(std::clamp(position, 0, std::max(0, FView->BarMaximum())));
}

void TGUIProgressMonitor::Progress(int position) {
  const int step = UpdateStep == 0 ? 1 : UpdateStep;
  // With UpdateStep 100 only positions 0, 100, 200 and so on are drawn.
  if (position % step != 0) return;
  SetBarPosition(position);
  QString right;
  if (FMaximum <= 0) {
    right = QStringLiteral("> ") + QString::number(position);
  } else {
    if (FView) FView->SetPercent(PercentText(position, FMaximum));
    right = QString::number(FMaximum);
  }
  const double elapsed = TConvertStatus::NowTick() - StartTick;
  const double remaining =
      position == 0 || FMaximum <= 0 ? 0 : elapsed / (static_cast<double>(position) / FMaximum) - elapsed;
  ShowMessage(QString::number(position) + u' ' + UnitWord + QStringLiteral(" / ") + right + u' ' + UnitWord +
              QStringLiteral("    Elapsed: ") + ElapsedText(elapsed) + QStringLiteral("    Remaining: ") +
              ElapsedText(remaining));
}

void TGUIProgressMonitor::SetDone(int position) {
  if (FView && FUnknownMaximum) FView->SetBarMaximum(position);
  if (FView) FView->SetBarPosition(position);
  if (FView && FMaximum > 0) FView->SetPercent(PercentText(position, FMaximum));
}

void TGUIProgressMonitor::Reset() {
  if (!FView) return;
  FView->SetBarPosition(0);
  FView->SetMessage(QString());
  FView->SetPercent(QString());
  FView->SetStatus(QString());
}

void TGUIProgressMonitor::ShowStatus(const QString& text) {
  if (FView) FView->SetStatus(text);
}

void TGUIProgressMonitor::ShowMessage(const QString& text) {
  if (FView) FView->SetMessage(text);
}

void TGUIProgressMonitor::AppendMessage(const QString& text) {
  ShowMessage((FView ? FView->Message() : QString()) + QStringLiteral("    ") + text);
}
