// One figure of a metrics grid: its label, the count and an optional note below it.

import { formatCount } from '../format';

/** `value` is a count, or a text that stands in for one ("sayılıyor…"). */
export function MetricCard({
  label,
  value,
  note,
  tone,
}: {
  label: string;
  value: number | string;
  note?: string;
  tone?: 'warning';
}) {
  return (
    <div className={tone ? `metric-card ${tone}` : 'metric-card'}>
      <span>{label}</span>
      <strong>{typeof value === 'number' ? formatCount(value) : value}</strong>
      {note && <small>{note}</small>}
    </div>
  );
}
