// The readiness tab's message line: a text and whether it is said in the danger tone.

export interface ReadinessMessage {
  text: string;
  danger: boolean;
}

export const info = (text: string): ReadinessMessage => ({ text, danger: false });
export const danger = (text: string): ReadinessMessage => ({ text, danger: true });
