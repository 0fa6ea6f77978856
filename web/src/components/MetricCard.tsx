// One figure of a metrics grid: its label, the count and an optional note below it.

import { formatCount } from '../format';

export function MetricCard({
  label,
  value,
  note,
  tone,
}: {
  label: string;
  value: number;
  note?: string;
  tone?: 'warning';
}) {
  return (
    <div className={tone ? `metric-card ${tone}` : 'metric-card'}>
      <span>{label}</span>
      <strong>{formatCount(value)}</strong>
      {note && <small>{note}</small>}
    </div>
  );
}
