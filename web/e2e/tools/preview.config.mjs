/* global process */
// The Vite preview of a built interface in front of a running velmora-test-server
// ($VELMORA_ORIGIN), on $PREVIEW_PORT; used by style-dump.tool.ts.
const target = process.env.VELMORA_ORIGIN;
const route = { target, changeOrigin: true, headers: { origin: target } };
export default {
  preview: { host: '127.0.0.1', port: Number(process.env.PREVIEW_PORT), strictPort: true, proxy: { '/ipc': route, '/events': route } },
};
