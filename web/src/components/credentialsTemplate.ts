// The credentials JSON text a new account's form starts from, for marketplace and
// invoice provider accounts alike.

export const EMPTY_CREDENTIALS = JSON.stringify({ api_key: '', api_secret: '' }, null, 2);
