// Payloads of the native side's events.

/** Payload of the two progress events. */
export interface ProgressPayload {
  phase: string;
  message: string;
  current: number;
  total: number;
  percent?: number;
}
