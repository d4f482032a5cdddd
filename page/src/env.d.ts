/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The version of the build the page belongs to. */
  readonly SCROLLWISE_VERSION: string
}
