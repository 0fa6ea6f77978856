// Catches errors thrown while the interface renders and shows the error screen.

import { Component, type ErrorInfo, type ReactNode } from 'react';
import './appErrorBoundary.css';

interface State {
  error: Error | null;
}

export class AppErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('Velmora ekran hatası', error, info.componentStack);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="app-error-screen">
        <div className="app-error-panel">
          <h1>Velmora ekranı yüklenemedi</h1>
          <p>
            Profil değişimi sırasında beklenmeyen bir ekran hatası oluştu. Uygulamayı yenileyip aynı profille tekrar
            açmayı deneyin.
          </p>
          <pre>
            <code>{error.message}</code>
          </pre>
          <button type="button" onClick={() => window.location.reload()}>
            Yeniden yükle
          </button>
        </div>
      </div>
    );
  }
}
