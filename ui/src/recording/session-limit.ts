// A recording may last this long; hands-free users are warned, and see a countdown, for the last minute.
export const SESSION_LIMIT_S = 360;
export const WARNING_LEAD_S = 60;
export const WARNING_AT_S = SESSION_LIMIT_S - WARNING_LEAD_S;
